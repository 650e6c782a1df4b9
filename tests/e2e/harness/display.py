"""A virtual X display (Xvfb) on a free display number, and screenshots."""

import os
import re
import subprocess

from .processes import Child

# Room for the main window at 200 % (1178 by 1041 under Wine).
SCREEN = "1920x1200x24"
_PIXEL = re.compile(r"\d+,\d+:\s*\((\d+),(\d+),(\d+)")


class VirtualDisplay:
    def __init__(self, log_path):
        read_end, write_end = os.pipe()
        self._server = Child(
            "Xvfb",
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp"],
            log_path=log_path,
            pass_fds=(write_end,),
        )
        os.close(write_end)
        # Xvfb writes the number it chose once it accepts clients.
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self._server.stop()
            raise RuntimeError("Xvfb did not start (see %s)" % log_path)
        self.name = ":" + number

    def screenshot(self, path):
        """Writes the whole screen to `path` (PNG); false when it could not."""
        result = subprocess.run(
            ["import", "-display", self.name, "-window", "root", path],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            timeout=30,
        )
        return result.returncode == 0

    def pixels(self, x, y, width, height):
        """The colours of a screen rectangle, row by row, as (red, green,
        blue) tuples, read from the X server (what the screen shows)."""
        result = subprocess.run(
            ["import", "-display", self.name, "-window", "root",
             "-crop", "%dx%d+%d+%d" % (width, height, x, y), "-depth", "8", "txt:-"],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            timeout=30,
            check=True,
        )
        colours = []
        for line in result.stdout.decode("ascii", "replace").splitlines():
            found = _PIXEL.match(line)
            if found:
                colours.append(tuple(int(v) for v in found.group(1, 2, 3)))
        return colours

    def close(self):
        self._server.stop(grace=1.0)


class Image:
    """The pixels of a part of a screenshot: rows of (r, g, b)."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self._data = data

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self._data[at:at + 3])

    def where(self, colour, box=None):
        """The (x, y) of every pixel of exactly `colour`, within box (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        found = []
        for y in range(y0, y1):
            row = self._data[3 * (y * self.width + x0):3 * (y * self.width + x1)]
            for i in range(0, len(row), 3):
                if tuple(row[i:i + 3]) == colour:
                    found.append((x0 + i // 3, y))
        return found


def crop(screenshot, rect, path):
    """Crops `screenshot` to rect {x, y, width, height} into `path` (PNG) and
    gives its pixels as an Image."""
    geometry = "%dx%d+%d+%d" % (rect["width"], rect["height"], rect["x"], rect["y"])
    subprocess.run(["convert", screenshot, "-crop", geometry, "+repage", path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30).stdout
    return Image(rect["width"], rect["height"], raw)
