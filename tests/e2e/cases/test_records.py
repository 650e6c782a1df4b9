"""Past sessions in the trend window: `orb.exe /view FILE` opens a record
written by an earlier session, titled with its name, and its read-out shows
that session's values; a file that is no record gives the message and
leaves the live trends as they were."""

import glob
import os
import time

from harness.display import crop
from harness.processes import wait_until
from harness.rig import SETTINGS_KEY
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
        self.assertTrue(wait_until(lambda: self.drive.trends()["open"], 10), "no trend window")
        state = self.drive.trends()
        self.assertEqual(state["title"], "Тренды - " + name)
        # The mouse over the record's last samples, at the right end of the
        # pressures (the plots' right margin is 56 pixels).
        client = state["client"]
        self.drive.trends_mouse(client["width"] - 58, client["height"] // 5)

        def readout():
            text = self.drive.trends().get("readout", "")
            return text if "P1  3.21" in text else None
        shown = wait_until(readout, 5, step=0.3)
        self.assertTrue(shown, self.drive.trends())
        self.assertIn("P2  1.75", shown)
        whole = os.path.join(self.dir, "screen.png")
        if self.rig.display.screenshot(whole):
            crop(whole, self.drive.trends()["frame"], os.path.join(self.dir, "past_session.png"))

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
        self.assertFalse(self.drive.trends()["open"])
        # F2 then shows the live trends.
        state = self.drive.press("F2")
        self.assertTrue(wait_until(lambda: self.drive.trends()["open"], 5))
        self.assertEqual(self.drive.trends()["title"], LIVE_TITLE)
