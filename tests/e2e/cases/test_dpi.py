"""The window on a display at 100, 125, 150 and 200 %: Wine's resolution
(LogPixels) set in the prefix before the terminal starts, and set back to
96 when the case ends. The window's client area and every control are the
control table's scaled by dpi / 96, and every text fits its control,
measured by the driver in the control's own font."""

import os
import subprocess
import time

from harness import panels
from harness.display import SCREEN as SCREEN_TEXT
from harness.terminal_case import TerminalCase

LAYOUT_DPI = 96
SCREEN = tuple(int(v) for v in SCREEN_TEXT.split("x")[:2])
# The client area at 96 DPI: the window of 592 by 524 less Wine's frame.
LAYOUT_CLIENT = (586, 499)


def scaled(value, dpi):
    """value * dpi / 96 rounded to the nearest, halves up (positive values)."""
    return (value * dpi + LAYOUT_DPI // 2) // LAYOUT_DPI


# Texts that Wine's font makes wider than the table's control at 96 DPI: the
# measurement labels "P1 =  " .. "Qи =  " (35 to 37 pixels in 33; the line
# breaks before "=", which does not show). Above 96 DPI "Qи =  " stays a few
# pixels too wide; no other text may be.
CUT_IN_THE_TABLE = {14, 15, 16, 17}


def assert_texts_fit(case, answer, dpi):
    """No text of the "fit" answer wider or taller than its room, but those
    the table cuts already."""
    case.assertTrue(answer["ok"], answer)
    case.assertEqual(answer["dpi"], dpi)
    cut = [(index, c["text"], c["text_width"], c["room_width"], c["text_height"], c["room_height"])
           for index, c in enumerate(answer["controls"])
           if c["text"] and (c["text_width"] > c["room_width"] or c["text_height"] > c["room_height"])]
    case.assertEqual([c for c in cut if c[0] not in CUT_IN_THE_TABLE], [],
                     "(control, text, width, room, height, room) cut at %d DPI" % dpi)
    print("cut at %d DPI as in the table: %r" % (dpi, cut))


class DisplayScaleCase(TerminalCase):
    maxDiff = None
    dpi = LAYOUT_DPI
    # A screenshot of the window for the project's documents, when named.
    screenshot = None

    def prepare_settings(self):
        # Set back for the groups that follow in the shared prefix.
        self.addCleanup(self.prefix.set_log_pixels, LAYOUT_DPI)
        self.prefix.set_log_pixels(self.dpi)

    def test_window_and_controls_are_the_table_scaled(self):
        found = self.drive.find()
        self.assertEqual(found["dpi"], self.dpi)
        self.assertEqual(found["by_geometry"], 142, "controls where the scaled table puts them")
        client = found["client"]
        self.assertEqual((client["width"], client["height"]),
                         tuple(scaled(v, self.dpi) for v in LAYOUT_CLIENT))
        if self.screenshot:
            self.keep_screenshot(client)

    def keep_screenshot(self, client):
        """The window in a session with the simulator, for the documents."""
        self.start_session()
        self.assert_waits("text-not %d ##.##" % panels.P1_DISPLAY)
        screen = os.path.join(self.dir, "screen.png")
        self.assertTrue(self.rig.display.screenshot(screen))
        subprocess.run(["convert", screen, "-crop", "%(width)dx%(height)d+%(x)d+%(y)d" % client,
                        "+repage", os.path.join(self.dir, self.screenshot)], check=True)

    def test_every_text_fits_its_control(self):
        assert_texts_fit(self, self.drive.call("fit"), self.dpi)

    def test_the_values_of_a_session_and_its_parameters_fit(self):
        self.start_session()
        self.assert_waits("text-not %d ##.##" % panels.P1_DISPLAY)
        assert_texts_fit(self, self.drive.call("fit"), self.dpi)
        self.assert_waits("enabled %d 1" % panels.PARAMETERS)
        self.drive.click(panels.PARAMETERS)
        self.assert_waits("visible %d 1" % panels.SET_BUTTON, timeout_ms=15000)
        assert_texts_fit(self, self.drive.call("fit"), self.dpi)


class At100PercentTest(DisplayScaleCase):
    dpi = 96


class At125PercentTest(DisplayScaleCase):
    dpi = 120


class At150PercentTest(DisplayScaleCase):
    dpi = 144
    screenshot = "window-150.png"


class At200PercentTest(DisplayScaleCase):
    dpi = 192

    def test_the_trend_and_help_windows_lie_within_the_screen(self):
        """Scaled to 200 %, the trend window (1760 by 1240) is taller than the
        screen of 1920 by 1200: it is cut and moved to lie on it whole."""
        self.drive.press("F2")
        trends = self.drive.trends()
        self.drive.ok("f1 %d" % panels.CONNECT)
        deadline = time.monotonic() + 20
        help_state = self.drive.ok("help")
        while not help_state["open"] and time.monotonic() < deadline:
            time.sleep(0.1)
            help_state = self.drive.ok("help")
        for name, frame in (("trends", trends["frame"]), ("help", help_state["frame"])):
            with self.subTest(window=name):
                self.assertGreaterEqual(frame["x"], 0, frame)
                self.assertGreaterEqual(frame["y"], 0, frame)
                self.assertLessEqual(frame["x"] + frame["width"], SCREEN[0], frame)
                self.assertLessEqual(frame["y"] + frame["height"], SCREEN[1], frame)


del DisplayScaleCase  # a base, not a case of its own


class DpiChangeTest(TerminalCase):
    """WM_DPICHANGED, which Windows sends when the window moves to a monitor
    of another resolution (Wine never does; the driver sends it): at 100 %
    the window goes to 150 %, 200 % and back, in the dialog font the program
    makes for each, and goes on working."""

    def test_the_window_lays_itself_out_anew_at_each_resolution(self):
        self.assertEqual(self.drive.find()["dpi"], LAYOUT_DPI)
        for dpi in (144, 192, 120, LAYOUT_DPI):
            with self.subTest(dpi=dpi):
                answer = self.drive.call("dpichanged %d" % dpi)
                self.assertTrue(answer["ok"], answer)
                self.assertEqual(answer["at_scaled_boxes"], 142)
                self.assertEqual((answer["client"]["width"], answer["client"]["height"]),
                                 tuple(scaled(v, dpi) for v in LAYOUT_CLIENT))
                assert_texts_fit(self, self.drive.call("fit %d" % dpi), dpi)
        self.open_link_to_com1()
        self.assertEqual(self.drive.find()["by_geometry"], 142)


class OtherWindowsDpiChangeTest(TerminalCase):
    """WM_DPICHANGED to the trend, journal, help, alarm and round windows, each
    first moved towards the screen's lower right: the rectangle suggested for
    200 % reaches beyond the screen of 1920 by 1200, and the window is cut
    and moved to lie within its monitor's work area; back at 100 % it takes
    the rectangle suggested, which fits."""

    def open_windows(self):
        self.drive.press("F2")
        self.drive.press("F3")
        self.drive.press("F4")
        self.drive.ok("round-menu")
        self.drive.ok("f1 %d" % panels.CONNECT)
        deadline = time.monotonic() + 20
        while not self.drive.ok("help")["open"] and time.monotonic() < deadline:
            time.sleep(0.1)

    def test_each_window_fits_the_work_area_after_a_change_of_resolution(self):
        self.open_windows()
        # The round window keeps its size at a change of resolution: it only
        # has to stay on the screen.
        for kind, scales in (("trends", True), ("journal", True), ("help", True),
                             ("alarms", True), ("rounds", False)):
            for dpi, x, y in ((192, 700, 300), (LAYOUT_DPI, 300, 200)):
                with self.subTest(window=kind, dpi=dpi):
                    answer = self.drive.ok("window-dpichanged %s %d %d %d" % (kind, dpi, x, y))
                    frame, work, suggested = answer["frame"], answer["work"], answer["suggested"]
                    right, bottom = work["x"] + work["width"], work["y"] + work["height"]
                    if dpi > LAYOUT_DPI:
                        self.assertTrue(suggested["x"] + suggested["width"] > right or
                                        suggested["y"] + suggested["height"] > bottom, answer)
                    self.assertGreaterEqual(frame["x"], work["x"], answer)
                    self.assertGreaterEqual(frame["y"], work["y"], answer)
                    self.assertLessEqual(frame["x"] + frame["width"], right, answer)
                    self.assertLessEqual(frame["y"] + frame["height"], bottom, answer)
                    if scales:
                        # Cut only where the screen ends.
                        self.assertEqual(frame["width"], min(suggested["width"], work["width"]),
                                         answer)
                        self.assertEqual(frame["height"],
                                         min(suggested["height"], work["height"]), answer)
