"""The trend window and the session record: F2 and the system menu open the
trends, a second F2 brings them forward; the plots show the pressures and a
step of P2; the session's CSV file has one row per reply with the
simulator's values; the main window's 142 controls stay as they were."""

import csv
import glob
import os
import time

from harness import panels, texts
from harness.display import crop
from harness.processes import wait_until
from harness.rig import SETTINGS_KEY
from harness.terminal_case import TerminalCase

# The line colours of the trend window (win32/trend_look_win32.h).
P1_COLOUR = (0, 0, 160)
P2_COLOUR = (220, 0, 0)
RECORD_FOLDER_VALUE = "RecordFolder"
POLL_PERIOD_S = 2.05


def windows_path(path):
    """The Wine path of a Linux path (drive Z: is the root)."""
    return "Z:" + path.replace("/", "\\")


def control_states(dump):
    """What the table fixes of each control: style, visibility, enabled state."""
    return [(c["style"], c["visible"], c["enabled"]) for c in dump["controls"]]


def measurement_requests(sim):
    return [f for f in sim.frames(("in",)) if f.data == texts.READ_MEASUREMENTS_01]


class SessionSteps:
    def open_session(self):
        """A link to COM1 and the address panel's second press at address 01;
        waits until the session's first five reads are answered."""
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6)
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))


class TrendCase(TerminalCase, SessionSteps):
    simulator_args = ("--no-noise", "--no-plant")

    def prepare_settings(self):
        self.records = os.path.join(self.dir, "records")
        self.prefix.reg_add(SETTINGS_KEY, RECORD_FOLDER_VALUE, "REG_SZ", windows_path(self.records))

    def records_written(self):
        return sorted(glob.glob(os.path.join(self.records, "orb-[0-9]*.csv")))

    def read_record(self, path):
        with open(path, encoding="utf-8-sig", newline="") as record:
            return list(csv.reader(record))

    def screenshot_of_trends(self, state, name):
        whole = os.path.join(self.dir, "screen.png")
        self.assertTrue(self.rig.display.screenshot(whole))
        return crop(whole, state["client"], os.path.join(self.dir, name))


class TrendWindowTest(TrendCase):
    def test_f2_opens_the_trends_and_they_show_a_step_of_p2(self):
        found_before = self.drive.find()
        self.sim.command("set p2 4.0")
        self.open_session()
        time.sleep(4 * POLL_PERIOD_S)
        self.sim.command("set p2 7.5")
        time.sleep(4 * POLL_PERIOD_S)
        before = control_states(self.drive.dump())

        self.assertFalse(self.drive.trends()["open"])
        state = self.drive.press("F2")
        self.assertTrue(state["open"] and state["visible"], state)
        self.assertEqual(state["title"], texts.TREND_WINDOW_TITLE)
        # The mouse off the plots, wherever an earlier case left it: no read-out in the picture.
        self.drive.trends_mouse(-40, -40)
        time.sleep(1.5)
        image = self.screenshot_of_trends(self.drive.trends(), "trends.png")

        # The pressure plot is the top third: P1 holds still at 12, P2 steps
        # up. The legend sits at the left; the samples of the last minute at
        # the right end of the 10-minute span.
        box = (image.width // 2, 0, image.width, image.height // 3)
        p1 = image.where(P1_COLOUR, box)
        p2 = image.where(P2_COLOUR, box)
        self.assertGreater(len(p1), 20, "P1 line drawn")
        self.assertGreater(len(p2), 20, "P2 line drawn")
        p1_rows = {y for _, y in p1}
        self.assertLessEqual(max(p1_rows) - min(p1_rows), 3, "P1 is a flat line")
        p2_left = min(x for x, _ in p2)
        p2_right = max(x for x, _ in p2)
        early = [y for x, y in p2 if x <= p2_left + 2]
        late = [y for x, y in p2 if x >= p2_right - 2]
        self.assertGreater(min(early) - max(late), 30,
                           "P2 after the step lies well above P2 before it")
        self.assertLess(max(y for _, y in p1), min(late), "P1 (12) above P2 (7.5)")

        # The main window is as its table gives it.
        self.assertEqual(control_states(self.drive.dump()), before)
        found_after = self.drive.find()
        self.assertEqual(found_after["by_geometry"], 142)
        for key in ("x", "y", "width", "height", "title"):
            self.assertEqual(found_after[key], found_before[key], key)

        # Back in the main window, a second F2 brings the same window forward.
        self.drive.mouse_click(panels.ADDRESS_LABEL)
        wait_until(lambda: not self.drive.trends()["foreground"], 3)
        state = self.drive.press("F2")
        self.assertTrue(wait_until(lambda: self.drive.trends()["foreground"], 3),
                        "the trends came to the front")
        self.assertEqual(self.drive.windows()["count"], 1)

    def test_the_system_menu_opens_the_trends_which_resize_and_read_out(self):
        self.open_session()
        time.sleep(3 * POLL_PERIOD_S)
        state = self.drive.trends_menu()
        self.assertTrue(state["open"] and state["visible"], state)
        state = self.drive.trends_size(700, 460)
        self.assertEqual((state["frame"]["width"], state["frame"]["height"]), (700, 460))
        # The mouse over the newest samples, at the right end of the
        # pressure plot (its right margin is 56 pixels): the read-out.
        client = state["client"]
        mouse_x = client["width"] - 58
        self.drive.trends_mouse(mouse_x, client["height"] // 5)
        time.sleep(1.5)
        image = self.screenshot_of_trends(self.drive.trends(), "trends_readout.png")
        # Its box lies left of the cursor there, where no line is drawn yet.
        box = (image.width // 3, 34, mouse_x - 8, image.height // 3)
        self.assertGreater(len(image.where(P2_COLOUR, box)), 10,
                           "the read-out names P2 in its colour")
        # Key 3, the 8-hour span: the same seconds of samples take a few
        # columns instead of one per second.
        line = (mouse_x - 10, 34, image.width, image.height // 3)

        def line_width(picture):
            xs = [x for x, _ in picture.where(P2_COLOUR, line)]
            return max(xs) - min(xs) + 1 if xs else 0

        ten_minutes = line_width(image)
        self.drive.press("3")
        time.sleep(1.5)
        image = self.screenshot_of_trends(self.drive.trends(), "trends_8h.png")
        eight_hours = line_width(image)
        self.assertGreater(ten_minutes, 6)
        self.assertTrue(1 <= eight_hours <= 4, (ten_minutes, eight_hours))
        self.assertTrue(self.orb.running())


class SessionRecordTest(TrendCase):
    def test_one_row_per_reply_with_the_simulators_values(self):
        self.sim.command("set p2 5.25")
        self.sim.command("set tg -3.5")
        self.sim.command("set q 123.5")
        self.open_session()
        time.sleep(3 * POLL_PERIOD_S)
        self.sim.command("set p2 6.5")
        self.sim.command("set mains 1")
        self.sim.command("set valves 5")
        time.sleep(3 * POLL_PERIOD_S)
        self.drive.click(panels.REMOTE)  # ends the session
        time.sleep(1.0)
        replies = len(measurement_requests(self.sim))

        records = self.records_written()
        self.assertEqual(len(records), 1, records)
        rows = self.read_record(records[0])
        self.assertEqual(rows[0][0], "Время / Time")
        self.assertEqual(rows[0][1], "P1, кгс/см2 / P1, kgf/cm2")
        data = rows[1:]
        self.assertEqual(len(data), replies, "one row per ReadMeasurements reply")
        self.assertGreaterEqual(replies, 5)
        p2 = [float(row[2]) for row in data]
        self.assertEqual(p2[0], 5.25)
        self.assertEqual(p2[-1], 6.5)
        self.assertEqual(sorted(set(p2)), [5.25, 6.5])
        for row in data:
            self.assertEqual(len(row), 12, row)
            self.assertRegex(row[0], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$")
            self.assertEqual((float(row[1]), float(row[3]), float(row[4])), (12.0, -3.5, 123.5))
            self.assertEqual(float(row[10]), 12.6)
            self.assertEqual(row[11], "3")  # PA
        self.assertEqual(data[-1][7], "00000101", "valves 1 and 3, valve 8 first")
        self.assertEqual(data[-1][9], "1", "mains lost")
        self.assertEqual(self.drive.status(), "", "nothing to report")

        # A new session is a new file.
        self.drive.click(panels.REMOTE)
        self.wait_for_requests(len(self.sim.requests()) + 6)
        self.assertTrue(wait_until(lambda: len(self.records_written()) == 2, 10))


class DefaultRecordFolderTest(TerminalCase, SessionSteps):
    def test_records_go_to_the_local_application_data_by_default(self):
        pattern = os.path.join(self.prefix.path, "drive_c", "users", "*", "AppData", "Local",
                               "ORB", "records", "orb-[0-9]*.csv")
        before = set(glob.glob(pattern))
        self.open_session()
        time.sleep(POLL_PERIOD_S)
        self.assertTrue(wait_until(lambda: len(set(glob.glob(pattern)) - before) == 1, 10),
                        glob.glob(pattern))


class TooLongRecordFolderTest(TrendCase):
    def prepare_settings(self):
        # With the record's name the path is longer than Windows allows.
        self.records = os.path.join(self.dir, "d" * 250)
        self.prefix.reg_add(SETTINGS_KEY, RECORD_FOLDER_VALUE, "REG_SZ", windows_path(self.records))

    def test_a_record_folder_too_long_is_refused_never_cut(self):
        self.open_session()
        self.assert_waits("status %s" % texts.RECORD_FOLDER_TOO_LONG)
        time.sleep(POLL_PERIOD_S)
        made = [name for name in os.listdir(self.dir) if name.startswith("ddd")]
        self.assertEqual(made, [], "no folder made under a cut name")
        self.assertEqual(self.drive.text(panels.CONNECT), texts.DISCONNECT)


class UnwritableRecordTest(TrendCase):
    def prepare_settings(self):
        # The folder's place is taken by a file: no record can be written.
        self.records = os.path.join(self.dir, "blocked")
        with open(self.records, "w") as blocker:
            blocker.write("not a folder")
        self.prefix.reg_add(SETTINGS_KEY, RECORD_FOLDER_VALUE, "REG_SZ",
                            windows_path(os.path.join(self.records, "records")))

    def test_a_record_that_cannot_be_written_says_so_once_and_the_poll_goes_on(self):
        self.open_session()
        self.assert_waits("status %s" % texts.RECORD_FAILED)
        count = len(measurement_requests(self.sim))
        self.assertTrue(wait_until(lambda: len(measurement_requests(self.sim)) >= count + 2, 10),
                        "the periodic poll goes on")
        self.assertEqual(self.drive.text(panels.CONNECT), texts.DISCONNECT)
