"""Past sessions in the trend window: `orb.exe /view FILE` opens a record
written by an earlier session, titled with its name, and its read-out shows
that session's values; a file that is no record gives the message and
leaves the live trends as they were; hostile files and folders each give
the text of their own cause, and the files of earlier versions, LF ends and
blank lines open without a word."""

import datetime
import glob
import os
import time

from harness.display import crop
from harness.processes import wait_until
from harness.rig import SETTINGS_KEY
from harness import texts
from harness.sources import ROOT
from harness.terminal_case import TerminalCase

RECORD_FOLDER_VALUE = "RecordFolder"
LIVE_TITLE = "Тренды - Терминал ВРЛ (мк 2)"
NOT_A_RECORD = "Этот файл не является записью сеанса, он не открыт:"
POLL_PERIOD_S = 2.05


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class RecordViewCase(TerminalCase):
    simulator_args = ("--no-noise", "--no-plant")

    def prepare_settings(self):
        self.records = os.path.join(self.dir, "records")
        self.prefix.reg_add(SETTINGS_KEY, RECORD_FOLDER_VALUE, "REG_SZ", windows_path(self.records))

    def start_viewing(self, path):
        """Ends the running terminal and starts one with `/view PATH`."""
        self.close_orb()
        self.orb_args = ("/view", windows_path(path))
        self.orb = self.start_orb()
        self.drive.find()

    def wait_for_record(self, name, timeout=20):
        """The trend window once it shows the record `name` (read in the background)."""
        title = "Тренды - " + name

        def shown():
            state = self.drive.trends()
            return state if state.get("title") == title else None
        state = wait_until(shown, timeout, step=0.2)
        self.assertTrue(state, self.drive.trends())
        return state


class RecordViewTest(RecordViewCase):
    def test_view_opens_an_earlier_sessions_record_with_its_values(self):
        self.sim.command("set p1 3.21")
        self.sim.command("set p2 1.75")
        self.start_session()
        time.sleep(5 * POLL_PERIOD_S)
        records = sorted(glob.glob(os.path.join(self.records, "orb-2*.csv")))
        self.assertEqual(len(records), 1, records)
        record = records[0]
        name = os.path.basename(record)

        self.start_viewing(record)
        state = self.wait_for_record(name)
        # The mouse over the record's last samples, at the right end of the
        # pressures (the plots' right margin is 56 pixels).
        client = state["client"]
        self.drive.trends_mouse(client["width"] - 58, client["height"] // 5)

        def readout():
            text = self.drive.trends().get("readout", "")
            return text if "P1  03.21" in text else None
        shown = wait_until(readout, 5, step=0.3)
        self.assertTrue(shown, self.drive.trends())
        self.assertIn("P2  01.75", shown)
        whole = os.path.join(self.dir, "screen.png")
        if self.rig.display.screenshot(whole):
            crop(whole, self.drive.trends()["frame"], os.path.join(self.dir, "past_session.png"))

    def test_a_ten_hour_record_scrolls_beyond_eight_hours(self):
        # The header as the program writes it, from a record of its own.
        self.start_session()
        self.assertTrue(wait_until(lambda: glob.glob(os.path.join(self.records, "orb-2*.csv")), 10))
        with open(glob.glob(os.path.join(self.records, "orb-2*.csv"))[0], "rb") as record:
            header = record.read().split(b"\r\n")[0]
        # Ten hours at one row every 2.05 s: P1 1.00, and 9.00 in the last
        # hour and a half.
        start = datetime.datetime(2026, 12, 17, 8, 0, 0)
        rows = [header]
        count = int(10 * 3600 / 2.05)
        for i in range(count):
            at = start + datetime.timedelta(milliseconds=2050 * i)
            p1 = "9" if i * 2.05 > 8.5 * 3600 else "1"
            rows.append(("%s.%03d+03:00,%s,2.5,15,100,50,50,00000000,0,0,12.5,3" % (
                at.strftime("%Y-%m-%dT%H:%M:%S"), at.microsecond // 1000, p1)).encode())
        long_record = os.path.join(self.dir, "orb-20261217-080000.csv")
        with open(long_record, "wb") as out:
            out.write(b"\r\n".join(rows) + b"\r\n")

        self.start_viewing(long_record)
        state = self.wait_for_record(os.path.basename(long_record))
        self.assertIsNotNone(state["scroll"], "a record longer than 8 h scrolls")
        client = state["client"]

        def readout_at_right_end():
            self.drive.trends_mouse(client["width"] - 60 - (len(readings) % 2), client["height"] // 5)
            time.sleep(0.5)
            return self.drive.trends()["readout"]
        readings = []
        readings.append(readout_at_right_end())
        self.assertIn("P1  09.00", readings[-1])
        self.drive.press("Home")
        readings.append(readout_at_right_end())
        self.assertIn("P1  01.00", readings[-1])
        self.assertEqual(self.drive.trends()["scroll"]["position"], 0)
        self.drive.press("End")
        readings.append(readout_at_right_end())
        self.assertIn("P1  09.00", readings[-1])

    def test_a_foreign_file_gives_the_message_and_changes_nothing(self):
        foreign = os.path.join(self.dir, "notes.csv")
        with open(foreign, "w") as out:
            out.write("P1;P2\n1;2\n")
        self.start_viewing(foreign)
        self.assert_waits("msgbox", timeout_ms=10000)
        box = self.drive.ok("msgbox")
        self.assertIn(NOT_A_RECORD, box["text"])
        self.assertIn("notes.csv", box["text"])
        self.drive.ok("msgbox-close")
        self.assertTrue(wait_until(lambda: not self.drive.call("msgbox").get("ok"), 5, step=0.2))
        # The window opened to show the reading's progress closes again.
        self.assertTrue(wait_until(lambda: not self.drive.trends()["open"], 5), self.drive.trends())
        # F2 then shows the live trends.
        state = self.drive.press("F2")
        self.assertTrue(wait_until(lambda: self.drive.trends()["open"], 5))
        self.assertEqual(self.drive.trends()["title"], LIVE_TITLE)


FIXTURES = os.path.join(ROOT, "tests", "unit", "records", "fixtures")


class HostileFilesTest(RecordViewCase):

    def view_and_take_box(self, path):
        """Views `path`; the text of the box it gives, or None after 3 s."""
        self.start_viewing(path)
        if not self.drive.wait("msgbox", 3000).get("ok"):
            return None
        text = self.drive.ok("msgbox")["text"]
        self.drive.ok("msgbox-close")
        wait_until(lambda: not self.drive.call("msgbox").get("ok"), 5, step=0.2)
        return text

    def test_each_hostile_file_names_its_own_cause(self):
        # A Cyrillic folder with spaces holds them all.
        folder = os.path.join(self.dir, "записи с пробелами")
        os.makedirs(folder)
        with open(os.path.join(FIXTURES, "record-utf8.csv"), "rb") as fixture:
            whole = fixture.read()
        header = whole.split(b"\r\n")[0] + b"\r\n"
        os.makedirs(os.path.join(folder, "orb-20261218-000000.csv"))
        large = os.path.join(folder, "orb-20261218-000001.csv")
        with open(large, "wb") as out:
            out.truncate(512 * 1024 * 1024 + 1)  # sparse
        header_only = os.path.join(folder, "orb-20261218-000002.csv")
        with open(header_only, "wb") as out:
            out.write(header)
        refused = [
            (os.path.join(folder, "orb-20261218-999999.csv"), texts.RECORD_MISSING),
            (os.path.join(folder, "orb-20261218-000000.csv"), texts.RECORD_IS_FOLDER),
            (large, texts.RECORD_TOO_LARGE),
        ]
        for path, text in refused:
            with self.subTest(path=os.path.basename(path)):
                shown = self.view_and_take_box(path)
                self.assertIsNotNone(shown, "no message")
                self.assertIn(text, shown)
                self.assertIn(os.path.basename(path), shown)
                self.assertTrue(wait_until(lambda: not self.drive.trends()["open"], 5, step=0.2),
                                "the trend window opened for the file closes")
        shown = self.view_and_take_box(header_only)
        self.assertEqual(shown, os.path.basename(header_only) + ": " + texts.RECORD_NO_ROWS)
        self.assertTrue(self.drive.trends()["open"])

    def test_earlier_files_lf_ends_and_blank_lines_open_without_a_word(self):
        folder = os.path.join(self.dir, "записи с пробелами")
        os.makedirs(folder)
        with open(os.path.join(FIXTURES, "record-utf8.csv"), "rb") as fixture:
            whole = fixture.read()
        lines = whole.split(b"\r\n")
        readable = {
            "orb-20261218-222320.csv": open(os.path.join(FIXTURES, "record-1251.csv"), "rb").read(),
            "orb-20261218-222321.csv": whole.replace(b"\r\n", b"\n"),
            "orb-20261218-222322.csv": b"\r\n".join(lines[:2] + [b""] + lines[2:]) + b"\r\n\r\n",
        }
        for name, data in readable.items():
            with self.subTest(name=name):
                path = os.path.join(folder, name)
                with open(path, "wb") as out:
                    out.write(data)
                self.assertIsNone(self.view_and_take_box(path))
                self.assertTrue(wait_until(lambda: self.drive.trends()["open"], 5))
                state = self.drive.trends()
                self.assertEqual(state["title"], "Тренды - " + name)
                client = state["client"]
                self.drive.trends_mouse(client["width"] - 58, client["height"] // 5)
                shown = wait_until(lambda: "P1  12.36" in self.drive.trends().get("readout", "")
                                   or None, 5, step=0.3)
                self.assertTrue(shown, self.drive.trends())
