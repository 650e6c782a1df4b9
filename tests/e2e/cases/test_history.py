"""History in the trend window: a long record zoomed in and out at the
mouse, shown whole, then End; `/view FILE` handed to the copy already
running, which opens it; the live trends after a restart show the earlier
session of the same shift."""

import datetime
import os
import re
import subprocess
import time

from harness.display import crop
from harness.processes import wait_until
from harness.rig import SETTINGS_KEY
from harness.terminal_case import TerminalCase

RECORD_FOLDER_VALUE = "RecordFolder"
RECORD_TITLE = "Тренды - "
POLL_PERIOD_S = 2.05
SECOND_COPY_TIMEOUT_S = 20
# The plots' margins at 96 DPI (win32/trend_drawing_win32.cpp).
LEFT_MARGIN = 62
RIGHT_MARGIN = 56
# The header of a session record as every version so far has read it.
HEADER = ",".join('"%s"' % f if "," in f else f for f in [
    "Время / Time", "P1, кгс/см2 / P1, kgf/cm2", "P2, кгс/см2 / P2, kgf/cm2", "Tг, °C / Tg, °C",
    "Qи, тыс. нм3/ч / Q, 1000 nm3/h", "Svrl расчетное / Svrl calculated",
    "Svrl фактическое / Svrl actual", "Клапаны 8..1 / Valves 8..1", "Код отказа / Failure code",
    "Сеть / Mains", "Батарея, В / Battery, V", "Режим / Mode"]).encode("cp1251")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def write_record(path, start, hours, p1_of=lambda i: 1.0):
    """A record from `start` (local, +03:00) over `hours`, one row every 2.05 s."""
    rows = [HEADER]
    for i in range(int(hours * 3600 / POLL_PERIOD_S)):
        at = start + datetime.timedelta(milliseconds=2050 * i)
        rows.append(("%s.%03d+03:00,%.2f,2.5,15,100,50,50,00000000,0,0,12.5,3" % (
            at.strftime("%Y-%m-%dT%H:%M:%S"), at.microsecond // 1000, p1_of(i))).encode())
    with open(path, "wb") as out:
        out.write(b"\r\n".join(rows) + b"\r\n")


def readout_time(text):
    """The date and time on the read-out's first line, or None."""
    match = re.match(r"(\d\d)\.(\d\d)\.(\d{4}) (\d\d):(\d\d):(\d\d)", text or "")
    if not match:
        return None
    day, month, year, hour, minute, second = (int(g) for g in match.groups())
    return datetime.datetime(year, month, day, hour, minute, second)


class HistoryCase(TerminalCase):
    simulator_args = ("--no-noise", "--no-plant")

    def prepare_settings(self):
        self.records = os.path.join(self.dir, "records")
        self.prefix.reg_add(SETTINGS_KEY, RECORD_FOLDER_VALUE, "REG_SZ", windows_path(self.records))

    def wait_for_title(self, title, timeout=30):
        def shown():
            state = self.drive.trends()
            return state if state.get("open") and state.get("title") == title else None
        state = wait_until(shown, timeout, step=0.2)
        self.assertTrue(state, self.drive.trends())
        return state

    def readout_at(self, x, y):
        self.drive.trends_mouse(x, y)
        time.sleep(0.4)
        return self.drive.trends()["readout"]

    def screenshot(self, name):
        whole = os.path.join(self.dir, "screen.png")
        if self.rig.display.screenshot(whole):
            crop(whole, self.drive.trends()["frame"], os.path.join(self.dir, name))


class LongRecordZoomTest(HistoryCase):
    def test_zoom_at_the_mouse_the_whole_record_then_end(self):
        # 20:00 to 06:00 across midnight; P1 9.00 in the last hour.
        start = datetime.datetime(2026, 12, 17, 20, 0, 0)
        path = os.path.join(self.dir, "orb-20261217-200000.csv")
        last_hour = int(9 * 3600 / POLL_PERIOD_S)
        write_record(path, start, 10, lambda i: 9.0 if i >= last_hour else 1.0)
        self.close_orb()
        self.orb_args = ("/view", windows_path(path))
        self.orb = self.start_orb()
        self.drive.find()
        state = self.wait_for_title(RECORD_TITLE + os.path.basename(path))
        client = state["client"]
        y = client["height"] // 5
        left = LEFT_MARGIN + 2
        right = client["width"] - RIGHT_MARGIN - 3
        width = right - left

        self.drive.press("Home")
        mouse = left + width * 2 // 5
        before = readout_time(self.readout_at(mouse, y))
        self.assertIsNotNone(before)
        self.drive.trends_wheel(mouse, y, 3)
        after = readout_time(self.readout_at(mouse, y))
        # The time under the mouse stays (within a column of the 8-hour view).
        self.assertLess(abs((after - before).total_seconds()), 60, (before, after))
        self.screenshot("zoomed_in.png")

        # Zoomed out far enough: the whole record, 20:00 to 06:00, with no scroll bar.
        state = self.drive.trends_wheel(mouse, y, -8)
        self.assertIsNone(state["scroll"], "the whole record in view")
        first = readout_time(self.readout_at(left, y))
        last = readout_time(self.readout_at(right, y))
        self.assertLessEqual(first, start + datetime.timedelta(minutes=5), first)
        self.assertGreaterEqual(last, start + datetime.timedelta(hours=9, minutes=55), last)
        self.assertIn("P1  09.00", self.readout_at(right, y))
        self.screenshot("whole.png")

        # Zoomed in again at the right: End and Home reach both ends.
        state = self.drive.trends_wheel(right, y, 2)
        scroll = state["scroll"]
        self.assertIsNotNone(scroll, "a part of the record: the scroll bar")
        self.drive.press("Home")
        self.assertEqual(self.drive.trends()["scroll"]["position"], 0)
        self.drive.press("End")
        scroll = self.drive.trends()["scroll"]
        self.assertEqual(scroll["position"], scroll["max"] - scroll["page"] + 1)
        self.assertIn("P1  09.00", self.readout_at(right, y))
        self.drive.trends_wheel(mouse, y, 1, control=False)
        self.assertLess(self.drive.trends()["scroll"]["position"], scroll["position"],
                        "the wheel scrolls back from the end")


class ViewHandedToTheRunningCopyTest(HistoryCase):
    def test_a_second_copy_hands_its_record_to_the_first_and_ends(self):
        path = os.path.join(self.dir, "orb-20261217-080000.csv")
        write_record(path, datetime.datetime(2026, 12, 17, 8, 0, 0), 0.5)
        self.orb_args = ("/view", windows_path(path))
        second = self.start_orb()
        self.assertEqual(second.wait(SECOND_COPY_TIMEOUT_S), 0, "the second copy ends")
        self.wait_for_title(RECORD_TITLE + os.path.basename(path))
        self.assertTrue(self.orb.running())
        self.assertEqual(self.drive.windows()["count"], 1)


class LiveAfterRestartTest(HistoryCase):
    def test_the_live_trends_after_a_restart_show_the_earlier_session(self):
        self.sim.command("set p1 3.21")
        self.start_session()
        time.sleep(5 * POLL_PERIOD_S)
        self.restart_orb()
        self.drive.press("F2")
        state = self.wait_for_title("Тренды - Терминал ВРЛ (мк 2)")
        client = state["client"]
        y = client["height"] // 5
        right = client["width"] - RIGHT_MARGIN - 3

        # The earlier session lies within the last minute of the 10-minute span.
        def earlier_shown():
            for x in range(right, right - 120, -6):
                text = self.readout_at(x, y)
                if "P1  03.21" in text:
                    return text
            return None
        self.assertTrue(wait_until(earlier_shown, 20, step=0.5), self.drive.trends())
        self.screenshot("after_restart.png")


class SpreadsheetCopyTest(HistoryCase):
    def test_the_shown_span_in_the_systems_separator_and_decimal_sign(self):
        # The prefix runs in ru_RU: the list separator ";" and the decimal comma.
        path = os.path.join(self.dir, "orb-20261217-080000.csv")
        write_record(path, datetime.datetime(2026, 12, 17, 8, 0, 0), 0.25, lambda i: 1.25)
        self.close_orb()
        self.orb_args = ("/view", windows_path(path))
        self.orb = self.start_orb()
        self.drive.find()
        self.wait_for_title(RECORD_TITLE + os.path.basename(path))
        self.drive.ok("trends-button Сохранить для таблицы...")
        self.assert_waits("msgbox", timeout_ms=10000)
        copy = os.path.join(self.dir, "copy.csv")
        self.drive.ok("save-dialog " + windows_path(copy))
        self.assertTrue(wait_until(lambda: os.path.exists(copy) and os.path.getsize(copy) > 0, 10))
        time.sleep(0.5)
        with open(copy, "rb") as saved:
            text = saved.read()
        self.assertTrue(text.startswith(b"\xef\xbb\xbf"), text[:20])
        lines = text[3:].decode("utf-8").split("\r\n")
        self.assertEqual(lines[0].split(";")[:3], ["Время", "P1, кгс/см2", "P2, кгс/см2"])
        cells = lines[1].split(";")
        self.assertEqual(len(cells), 10, lines[1])
        self.assertEqual(cells[0], "2026-12-17 08:00:00")
        self.assertEqual(cells[1:3], ["1,25", "2,50"])
        # Every row of the 15 minutes shown, one per line.
        self.assertEqual(len([line for line in lines[1:] if line]), int(0.25 * 3600 / POLL_PERIOD_S))
