"""The window on a display at 100, 125, 150 and 200 %: Wine's resolution
(LogPixels) set in the prefix before the terminal starts, and set back to
96 when the case ends. The window's client area and every control are the
control table's scaled by dpi / 96, and every text fits its control,
measured by the driver in the control's own font."""

import os

from harness.terminal_case import TerminalCase

# Wine 8 takes the system's resolution from the hardware profile's fonts key
# (HKEY_CURRENT_CONFIG); later versions read the desktop's. Both are set.
LOG_PIXELS_KEYS = (r"HKCC\Software\Fonts", r"HKCU\Control Panel\Desktop")
LAYOUT_DPI = 96
# The client area at 96 DPI: the window of 592 by 524 less Wine's frame.
LAYOUT_CLIENT = (586, 499)


def scaled(value, dpi):
    """value * dpi / 96 rounded to the nearest, halves up (positive values)."""
    return (value * dpi + LAYOUT_DPI // 2) // LAYOUT_DPI


def set_log_pixels(prefix, dpi):
    """Wine reads the resolution when its server starts: it is restarted."""
    for key in LOG_PIXELS_KEYS:
        prefix.reg_add(key, "LogPixels", "REG_DWORD", str(dpi))
    prefix.stop_server()
    prefix.start_server()


def clear_log_pixels(prefix):
    set_log_pixels(prefix, LAYOUT_DPI)


# Placeholders of parameter fields whose "x" in Wine's font is a pixel or two
# wider than the table's field at 96 DPI (a field scrolls; the digits of
# the values that replace them are narrower and fit).
CUT_IN_THE_TABLE = {107, 108, 111, 112}


class DisplayScaleCase(TerminalCase):
    maxDiff = None
    dpi = LAYOUT_DPI
    # A screenshot of the window for the project's documents, when named.
    screenshot = None

    def prepare_settings(self):
        self.addCleanup(clear_log_pixels, self.prefix)
        set_log_pixels(self.prefix, self.dpi)

    def test_window_and_controls_are_the_table_scaled(self):
        found = self.drive.find()
        self.assertEqual(found["dpi"], self.dpi)
        self.assertEqual(found["by_geometry"], 142, "controls where the scaled table puts them")
        client = found["client"]
        self.assertEqual((client["width"], client["height"]),
                         tuple(scaled(v, self.dpi) for v in LAYOUT_CLIENT))
        if self.screenshot:
            self.rig.display.screenshot(os.path.join(self.dir, self.screenshot))

    def test_every_text_fits_its_control(self):
        answer = self.drive.call("fit")
        self.assertTrue(answer["ok"], answer)
        self.assertEqual(answer["dpi"], self.dpi)
        cut = []
        for index, control in enumerate(answer["controls"]):
            if not control["text"]:
                continue
            if (control["text_width"] > control["room_width"]
                    or control["text_height"] > control["room_height"]):
                cut.append((index, control["text"], control["text_width"], control["room_width"],
                            control["text_height"], control["room_height"]))
        self.assertEqual([c for c in cut if c[0] not in CUT_IN_THE_TABLE], [],
                         "(control, text, width, room, height, room) cut at %d DPI" % self.dpi)
        print("cut at %d DPI as in the table: %r" % (self.dpi, cut))


class At100PercentTest(DisplayScaleCase):
    dpi = 96


class At125PercentTest(DisplayScaleCase):
    dpi = 120


class At150PercentTest(DisplayScaleCase):
    dpi = 144
    screenshot = "window-150.png"


class At200PercentTest(DisplayScaleCase):
    dpi = 192


del DisplayScaleCase  # a base, not a case of its own
