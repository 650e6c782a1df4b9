"""The alarm list and the shift report against the simulator.

A failure and a mains loss raised by regsim: their rows in F4, the list's
title counting them, the main window flashing, the failure tone counted
before and after the operator's Enter, Ctrl+Enter for the rest, the
acknowledgements in the journal file, and the list rebuilt after a restart.
A shift report written from the trend window, then rendered by a real browser
(headless chromium) to a PDF and a PNG with its SVG trends present."""

import glob
import os
import shutil
import subprocess
import time

from harness.display import crop
from harness.processes import wait_until
from harness.rig import SETTINGS_KEY
from harness.terminal_case import TerminalCase

POLL_PERIOD_S = 2.1
FAILURE_KIND = "Отказ"
MAINS_KIND = "Пропадание сети"
ACTIVE_UNACKNOWLEDGED = "активна, не квитирована"
ACTIVE_ACKNOWLEDGED = "активна, квитирована"
NO_LINK = "(нет связи)"


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def columns(lines):
    """The list's lines as (kind, meaning, came, went, state, acknowledged)."""
    return [tuple(line.split("\t")) for line in lines]


def read_text(path):
    """A file of the program: UTF-8 (with or without its mark) or code page 1251."""
    with open(path, "rb") as source:
        data = source.read()
    try:
        return data.decode("utf-8-sig")
    except UnicodeDecodeError:
        return data.decode("cp1251")


class AlarmCase(TerminalCase):
    simulator_args = ("--no-noise",)

    def prepare_settings(self):
        self.records = os.path.join(self.dir, "records")
        self.prefix.reg_add(SETTINGS_KEY, "RecordFolder", "REG_SZ", windows_path(self.records))

    def wait_for_alarms(self, predicate, timeout_s=15.0):
        found = {}

        def holds():
            found["state"] = self.drive.alarms()
            return predicate(found["state"])
        self.assertTrue(wait_until(holds, timeout_s, step=0.3), found.get("state"))
        return found["state"]

    def journal_text(self):
        return "".join(read_text(p) for p in sorted(glob.glob(
            os.path.join(self.records, "orb-journal-*.csv"))))


class AlarmListTest(AlarmCase):
    def test_a_failure_and_a_mains_loss_are_listed_counted_silenced_and_kept(self):
        self.start_session()
        self.sim.command("set failure 5")
        self.sim.command("set mains 1")
        self.drive.press("F4")
        state = self.wait_for_alarms(lambda s: s.get("open") and len(s["lines"]) == 2)
        self.assertEqual(state["title"], "Тревоги — не квитировано: 2")
        rows = columns(state["lines"])
        self.assertEqual(sorted(r[0] for r in rows), sorted([FAILURE_KIND, MAINS_KIND]), rows)
        self.assertEqual({r[4] for r in rows}, {ACTIVE_UNACKNOWLEDGED}, rows)
        failure = [r for r in rows if r[0] == FAILURE_KIND][0]
        self.assertEqual(failure[1], "код 5")
        self.assertTrue(state["flashing"], state)

        # The picture of the README: two alarms not acknowledged.
        whole = os.path.join(self.dir, "screen.png")
        if self.rig.display.screenshot(whole):
            crop(whole, state["frame"], os.path.join(self.dir, "alarms.png"))

        # The tone sounds with every failure reply until acknowledged.
        before = self.drive.tones()[0]
        time.sleep(2 * POLL_PERIOD_S)
        self.assertGreaterEqual(self.drive.tones()[0] - before, 1)

        # Enter acknowledges the selected (the newest); the next comes up.
        self.drive.press("Enter")
        state = self.wait_for_alarms(lambda s: s["title"] == "Тревоги — не квитировано: 1")
        self.drive.ctrl_enter()
        state = self.wait_for_alarms(lambda s: s["title"] == "Тревоги")
        self.assertEqual({r[4] for r in columns(state["lines"])}, {ACTIVE_ACKNOWLEDGED}, state)
        self.assertFalse(state["flashing"], state)
        time.sleep(POLL_PERIOD_S)  # a reply under way may still sound
        after = self.drive.tones()[0]
        time.sleep(2 * POLL_PERIOD_S)
        self.assertEqual(self.drive.tones()[0], after)

        # The journal file has each acknowledgement, with the user's name.
        def acknowledged():
            text = self.journal_text()
            return ("Квитировано: отказ, код 5; оператор " in text and
                    "Квитировано: пропадание сети; оператор " in text)
        self.assertTrue(wait_until(acknowledged, 10, step=0.3), self.journal_text())

        # A new code sounds again and is a new alarm; the old one goes.
        self.sim.command("set failure 6")
        state = self.wait_for_alarms(lambda s: s["title"] == "Тревоги — не квитировано: 1")
        self.assertIn((FAILURE_KIND, "код 6"), [r[:2] for r in columns(state["lines"])])

        # After a restart the list is rebuilt from the journal; the controller's
        # alarms are not known until a session.
        self.restart_orb()
        self.drive.press("F4")
        state = self.wait_for_alarms(lambda s: s.get("open") and len(s["lines"]) == 2)
        rows = columns(state["lines"])
        self.assertEqual(state["title"], "Тревоги — не квитировано: 1", rows)
        self.assertTrue(all(NO_LINK in r[4] for r in rows), rows)


class MeaningsAndOpeningTest(AlarmCase):
    """failure-codes.txt in the record folder, one line of it malformed, and
    the operator's choice that the list opens by itself."""

    def prepare_settings(self):
        super().prepare_settings()
        os.makedirs(self.records, exist_ok=True)
        with open(os.path.join(self.records, "failure-codes.txt"), "w", encoding="utf-8") as codes:
            codes.write("5 = Отказ датчика P2\nсемь = нет числа\n")
        self.prefix.reg_add(SETTINGS_KEY, "AlarmListOpens", "REG_SZ", "1")

    def test_the_meaning_shows_the_bad_line_is_named_and_the_list_opens_itself(self):
        self.assertEqual(self.drive.status(), "failure-codes.txt: пропущены строки 2")
        self.start_session()
        self.assertFalse(self.drive.alarms()["open"])
        self.sim.command("set failure 5")
        state = self.wait_for_alarms(lambda s: s.get("open") and len(s["lines"]) == 1)
        self.assertEqual(columns(state["lines"])[0][:2], (FAILURE_KIND, "Отказ датчика P2"))

        # The alarm's event and the journal's own failure event both name the meaning.
        def journaled():
            text = self.journal_text()
            return ("Тревога: отказ, код 5 (Отказ датчика P2)" in text and
                    "Отказ: код 5 (Отказ датчика P2)" in text)
        self.assertTrue(wait_until(journaled, 10, step=0.3), self.journal_text())


class AlarmListAt150PercentTest(AlarmCase):
    """The list on a display at 144 DPI, and its button "Квитировать все"."""
    dpi = 144

    def prepare_settings(self):
        super().prepare_settings()
        self.addCleanup(self.prefix.set_log_pixels, 96)
        self.prefix.set_log_pixels(self.dpi)

    def test_the_list_is_scaled_and_its_button_acknowledges_every_alarm(self):
        self.start_session()
        self.sim.command("set failure 5")
        self.sim.command("set mains 1")
        self.drive.press("F4")
        state = self.wait_for_alarms(lambda s: s.get("open") and len(s["lines"]) == 2)
        # 980 by 360 at 96 DPI, scaled by 144 / 96.
        self.assertEqual((state["frame"]["width"], state["frame"]["height"]), (1470, 540), state)
        whole = os.path.join(self.dir, "screen.png")
        if self.rig.display.screenshot(whole):
            crop(whole, state["frame"], os.path.join(self.dir, "alarms-144.png"))
        self.drive.alarms_click("Квитировать все")
        state = self.wait_for_alarms(lambda s: s["title"] == "Тревоги")
        self.assertEqual({r[4] for r in columns(state["lines"])}, {ACTIVE_ACKNOWLEDGED}, state)
        self.assertFalse(state["flashing"], state)
        # The report dialog, 440 by 226 at 96 DPI, is laid out at the same scale.
        self.drive.press("F2")
        dialog = self.drive.report_menu()
        self.assertTrue(dialog["open"], dialog)
        self.assertEqual((dialog["client"]["width"], dialog["client"]["height"]), (660, 339), dialog)


class ShiftReportTest(AlarmCase):
    def test_a_report_from_the_trend_window_renders_with_its_trends(self):
        self.start_session()
        time.sleep(3 * POLL_PERIOD_S)
        self.sim.command("set failure 5")
        time.sleep(2 * POLL_PERIOD_S)
        self.sim.command("set failure 0")
        self.sim.command("set mains 1")
        time.sleep(2 * POLL_PERIOD_S)
        self.drive.press("F2")
        self.assertTrue(self.drive.report_menu()["open"])
        self.drive.report_click("Записать")
        self.assert_waits("msgbox", timeout_ms=10000)
        box = self.drive.ok("msgbox")
        self.assertIn("Отчёт записан:", box["text"])
        self.assertIn("Открыть его в браузере?", box["text"])
        self.drive.msgbox_no()
        reports = glob.glob(os.path.join(self.records, "orb-report-*.html"))
        self.assertEqual(len(reports), 1, os.listdir(self.records))
        report = reports[0]
        self.assertIn(os.path.basename(report).replace(".html", ""), box["text"])
        html = read_text(report)
        for text in ("Отчёт за смену", "COM1", "отказ, код 5", "пропадание сети", "<svg"):
            self.assertIn(text, html)

        chromium = shutil.which("chromium")
        self.assertIsNotNone(chromium, "chromium is one of the suite's packages")
        pdf = os.path.join(self.dir, "report.pdf")
        png = os.path.join(self.dir, "report.png")
        base = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                "--user-data-dir=" + os.path.join(self.dir, "chromium")]
        url = "file://" + report
        subprocess.run(base + ["--print-to-pdf=" + pdf, url], check=True, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(base + ["--screenshot=" + png, "--window-size=900,2000", url], check=True,
                       timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        dom = subprocess.run(base + ["--dump-dom", url], check=True, timeout=120,
                             capture_output=True).stdout.decode("utf-8")
        with open(pdf, "rb") as document:
            self.assertTrue(document.read(5) == b"%PDF-")
        # The browser's document holds the four plots with their curves...
        self.assertEqual(dom.count("<svg"), 4)
        self.assertGreaterEqual(dom.count('class="curve"'), 4)
        # ...and the picture shows the curves' colour (#0040c0).
        pixels = subprocess.run(["convert", png, "-fuzz", "25%", "-fill", "black", "+opaque", "#0040c0",
                                 "-fill", "white", "-opaque", "#0040c0", "-format",
                                 "%[fx:mean*w*h]", "info:"], check=True, capture_output=True)
        self.assertGreater(float(pixels.stdout), 50, "no curve drawn in the render")
