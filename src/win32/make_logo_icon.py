#!/usr/bin/env python3
"""Writes logo.ico: the program's icon, one 32 x 32 image in 16 colours.

The picture is a pressure gauge on a pipe: a dark rim, a white dial with
scale marks, a red needle, and a blue pipe across the bottom. The file is a
BMP-in-ICO image of 4 bits per pixel with its AND (transparency) mask.
Standard library only: python3 make_logo_icon.py [output path]
"""
import math
import struct
import sys

SIZE = 32

# The 16-colour VGA palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_BLUE, LIGHT_GREY, DARK_GREY, RED, BLUE, WHITE = 0, 4, 7, 8, 9, 12, 15

CENTRE_X, CENTRE_Y = 15.5, 13.5
RIM_OUTER, RIM_INNER = 12.6, 10.8


def pipe(x, y):
    """The pipe under the gauge and its stem; None where there is no pipe."""
    if 25 <= y <= 30 and 0 <= x <= 31:
        if y in (25, 30):
            return DARK_BLUE
        return BLUE if y != 26 else LIGHT_GREY
    if 23 <= y <= 24 and 13 <= x <= 18:
        return DARK_GREY
    return None


def needle_at(px, py):
    """True on the needle: from the centre towards the upper right."""
    angle = math.radians(65.0)
    dx, dy = math.sin(angle), -math.cos(angle)
    rx, ry = px - CENTRE_X, py - CENTRE_Y
    along = rx * dx + ry * dy
    across = abs(rx * dy - ry * dx)
    return -1.5 <= along <= 8.5 and across <= 0.9


def scale_mark_at(px, py, radius):
    """True on one of the seven marks of the scale, from -135 to +135 degrees."""
    if not 7.5 <= radius <= 10.8:
        return False
    angle = math.degrees(math.atan2(px - CENTRE_X, -(py - CENTRE_Y)))
    return any(abs(angle - mark) < 7.0 for mark in range(-135, 136, 45))


def pixel(x, y):
    """Palette index of pixel (x, y), y downwards; None for transparent."""
    px, py = x + 0.5, y + 0.5
    radius = math.hypot(px - CENTRE_X, py - CENTRE_Y)
    if radius <= RIM_OUTER:
        if radius > RIM_INNER:
            return DARK_GREY
        if radius <= 1.6:
            return BLACK
        if needle_at(px, py):
            return RED
        if scale_mark_at(px, py, radius):
            return BLACK
        return WHITE
    return pipe(x, y)


def icon_bytes():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    colour_rows, mask_rows = [], []
    for row in reversed(rows):  # bottom-up, as in every BMP
        indices = [BLACK if index is None else index for index in row]
        colour_rows.append(bytes((indices[i] << 4) | indices[i + 1] for i in range(0, SIZE, 2)))
        bits = 0
        for index in row:
            bits = (bits << 1) | (1 if index is None else 0)
        mask_rows.append(bits.to_bytes(SIZE // 8, "big"))
    colour = b"".join(colour_rows)
    mask = b"".join(mask_rows)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0,
                         len(colour) + len(mask), 0, 0, 16, 0)
    image = header + palette + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "logo.ico"
    with open(path, "wb") as out:
        out.write(icon_bytes())


if __name__ == "__main__":
    main()
