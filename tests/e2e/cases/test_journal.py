"""The event journal against the simulator: F3 shows the session's events
(the link, the session, a mode command and its echo, a failure code coming
and going), a second F3 brings the same window forward, the system menu opens
it too, and the day's journal file holds the same rows; a journal that
cannot be written says so in the status bar."""

import csv
import datetime
import glob
import os
import time

from harness import panels, texts
from harness.display import crop
from harness.processes import wait_until
from harness.rig import SETTINGS_KEY
from harness.terminal_case import TerminalCase

RECORD_FOLDER_VALUE = "RecordFolder"
JOURNAL_TITLE = "Журнал событий"
MODE_COMMAND = "Режим: QA (код 4)"


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def kinds_and_texts(lines):
    """The window's lines ("time\\tkind\\ttext") as (kind, text)."""
    return [tuple(line.split("\t")[1:3]) for line in lines]


class JournalCase(TerminalCase):
    simulator_args = ("--no-noise", "--no-plant")

    def prepare_settings(self):
        self.records = os.path.join(self.dir, "records")
        self.prefix.reg_add(SETTINGS_KEY, RECORD_FOLDER_VALUE, "REG_SZ", windows_path(self.records))

    def journal_rows(self):
        files = sorted(glob.glob(os.path.join(self.records, "orb-journal-*.csv")))
        rows = []
        for path in files:
            with open(path, encoding="utf-8-sig", newline="") as journal:
                rows += list(csv.reader(journal))[1:]
        return rows

    def wait_for_lines(self, wanted, timeout_s=20.0):
        found = {}

        def shown():
            found["lines"] = kinds_and_texts(self.drive.journal().get("lines", []))
            return all(w in found["lines"] for w in wanted)
        self.assertTrue(wait_until(shown, timeout_s, step=0.3), "%r not among %r" % (wanted, found.get("lines")))
        return found["lines"]


class JournalWindowTest(JournalCase):
    def test_f3_shows_the_sessions_events_and_the_file_holds_them(self):
        self.start_session()
        self.assert_waits("enabled %d 1" % panels.QA_MODE_BUTTON)
        self.drive.click(panels.QA_MODE_BUTTON)
        self.sim.command("set failure 5")
        time.sleep(5)
        self.sim.command("set failure 0")

        self.assertFalse(self.drive.journal()["open"])
        self.drive.press("F3")
        state = self.drive.journal()
        self.assertTrue(state["open"], state)
        self.assertEqual(state["title"], JOURNAL_TITLE)
        wanted = [("канал", "Канал открыт: COM1, 9600 бод"),
                  ("сеанс", "Сеанс начат: адрес 01"),
                  ("команда", MODE_COMMAND),
                  ("эхо", "Подтверждено: " + MODE_COMMAND),
                  ("отказ", "Отказ: код 5"),
                  ("отказ", "Отказ снят (был код 5)")]
        lines = self.wait_for_lines(wanted)
        order = [lines.index(w) for w in wanted]
        self.assertEqual(order, sorted(order), lines)

        # The picture of the README.
        whole = os.path.join(self.dir, "screen.png")
        if self.rig.display.screenshot(whole):
            crop(whole, self.drive.journal()["frame"], os.path.join(self.dir, "journal.png"))

        # A second F3 brings the same window forward.
        self.drive.press("F2")
        self.drive.press("F3")
        again = self.drive.journal()
        self.assertTrue(again["foreground"], again)

        # The file: the same events with their fixed kinds, the session's record named.
        def in_file():
            rows = [(r[1], r[2]) for r in self.journal_rows()]
            return all(k in rows for k in [("link", "Канал открыт: COM1, 9600 бод"),
                                           ("command", MODE_COMMAND),
                                           ("confirmed", "Подтверждено: " + MODE_COMMAND),
                                           ("failure", "Отказ: код 5"),
                                           ("failure", "Отказ снят (был код 5)")])
        self.assertTrue(wait_until(in_file, 10, step=0.3), self.journal_rows())
        command = [r for r in self.journal_rows() if r[1] == "command"][0]
        self.assertRegex(command[0], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")
        self.assertRegex(command[3], r"^orb-\d{8}-\d{6}\.csv$")

    def test_the_system_menu_opens_it_and_a_restart_keeps_todays_events(self):
        self.start_session()
        self.drive.click(panels.CONNECT)  # the operator closes the link
        state = self.drive.journal_menu()
        self.assertTrue(state["open"], state)
        self.wait_for_lines([("канал", "Канал закрыт: по команде оператора")])
        self.open_link_to_com1()
        self.restart_orb()  # closing the window with the link open
        self.drive.press("F3")
        self.wait_for_lines([("сеанс", "Сеанс начат: адрес 01"),
                             ("канал", "Канал закрыт: по команде оператора"),
                             ("канал", "Канал закрыт: завершение работы программы")])


class JournalFilterFindAndHelpTest(JournalCase):
    """The window's bar as the operator uses it: each group shows only its
    kinds and "все события" all of them again; the search steps through the
    lines that hold the text; F1 opens the help at the window's page, in the
    journal and in the trend window."""

    GROUPS = {1: {"отказ", "сеть", "режим", "тревога", "тревога снята", "квитировано"},
              2: {"команда", "эхо", "без эха", "считывание"},
              3: {"канал", "сеанс", "программа"}}

    def test_groups_search_and_f1(self):
        self.start_session()
        self.assert_waits("enabled %d 1" % panels.QA_MODE_BUTTON)
        self.drive.click(panels.QA_MODE_BUTTON)
        self.sim.command("set failure 5")
        time.sleep(5)
        self.sim.command("set failure 0")
        self.drive.press("F3")
        everything = self.wait_for_lines([("эхо", "Подтверждено: " + MODE_COMMAND),
                                          ("отказ", "Отказ снят (был код 5)")])
        for group, kinds in self.GROUPS.items():
            with self.subTest(group=group):
                shown = kinds_and_texts(self.drive.ok("journal-filter %d" % group)["lines"])
                self.assertTrue(shown, group)
                self.assertLessEqual({kind for kind, _ in shown}, kinds, shown)
                wanted = [line for line in everything if line[0] in kinds]
                self.assertEqual(shown[:len(wanted)], wanted)
        again = kinds_and_texts(self.drive.ok("journal-filter 0")["lines"])
        self.assertEqual(again[:len(everything)], everything)

        # Whatever the case; the only line found again after a round.
        first = self.drive.ok("journal-find ОТКАЗ: код 5")
        self.assertEqual(first["selected_count"], 1, first)
        self.assertIn("Отказ: код 5", first["lines"][first["caret"]])
        self.assertEqual(self.drive.ok("journal-find ОТКАЗ: код 5")["caret"], first["caret"])
        # Round the list, every line that holds it in turn.
        found = [self.drive.ok("journal-find код 5")["caret"] for _ in range(6)]
        holding = [i for i, line in enumerate(first["lines"]) if "код 5" in line]
        self.assertEqual(sorted(set(found)), holding, found)
        missing = self.drive.ok("journal-find такого текста нет")
        self.assertEqual(missing["caret"], found[-1])

        for key, page in (("F3", "Журнал событий"), ("F2", "Тренды и запись сеанса")):
            with self.subTest(window=key):
                self.drive.press(key)
                self.drive.press("F1")
                found = {}

                def at_page():
                    state = self.drive.ok("help")
                    found["help"] = state
                    return state.get("open") and state["contents"][state["selected"]] == page
                self.assertTrue(wait_until(at_page, 20, step=0.3), found.get("help"))


class OtherDayTest(JournalCase):
    """"Другой день..." through the real open dialog: an older day's file, in
    code page 1251 with one line carrying a field of a later version, shows
    its lines with their own dates and the file's name in the title; the live
    journal goes on meanwhile, and "Сегодня" brings it back with the event
    that came while the other day was shown."""

    DAY_FILE = "orb-journal-20261231.csv"
    DAY_LINES = [
        "31.12.2026 08:00:00\tсеанс\tСеанс начат: адрес 01",
        "31.12.2026 08:05:10\tкоманда\tУставки: PA P2В: 06.00 -> 06.20",
        "31.12.2026 23:59:59\tканал\tКанал закрыт: по команде оператора",
    ]

    def prepare_settings(self):
        super().prepare_settings()
        os.makedirs(self.records, exist_ok=True)
        lines = ["Время / Time,Вид / Kind,Событие / Event,Запись сеанса / Session record",
                 "2026-12-31T08:00:00+03:00,session,Сеанс начат: адрес 01,orb-20261231-080000.csv",
                 '2026-12-31T08:05:10+03:00,command,"Уставки: PA P2В: 06.00 -> 06.20",'
                 "orb-20261231-080000.csv,later field,another",
                 "",
                 "2026-12-31T23:59:59+03:00,link,Канал закрыт: по команде оператора,"]
        with open(os.path.join(self.records, self.DAY_FILE), "wb") as day:
            day.write(("\r\n".join(lines) + "\r\n").encode("cp1251"))

    def wait_for_title(self, title):
        seen = []

        def titled():
            seen.append(self.drive.journal().get("title"))
            return seen[-1] == title
        self.assertTrue(wait_until(titled, 10, step=0.2), seen[-3:])

    def test_another_days_file_opens_and_today_comes_back(self):
        self.start_session()
        self.drive.press("F3")
        self.wait_for_lines([("сеанс", "Сеанс начат: адрес 01")])
        self.drive.ok("journal-button Другой день...")
        self.assert_waits("msgbox", timeout_ms=10000)
        self.drive.ok("save-dialog " + windows_path(os.path.join(self.records, self.DAY_FILE)))
        self.wait_for_title(JOURNAL_TITLE + " - " + self.DAY_FILE)
        self.assertEqual(self.drive.journal()["lines"], self.DAY_LINES)

        self.sim.command("set failure 5")
        time.sleep(4)
        self.assertEqual(self.drive.journal()["lines"], self.DAY_LINES)
        self.drive.ok("journal-button Сегодня")
        self.wait_for_title(JOURNAL_TITLE)
        self.wait_for_lines([("сеанс", "Сеанс начат: адрес 01"), ("отказ", "Отказ: код 5")])


class JournalColumnsCase(JournalCase):
    """The journal window at a display's resolution: every column as wide as
    its widest text, measured by the driver in the dialog font of that
    resolution; a wider window widens only the text column."""
    dpi = 96
    screenshot = None

    def prepare_settings(self):
        super().prepare_settings()
        self.addCleanup(self.prefix.set_log_pixels, 96)
        self.prefix.set_log_pixels(self.dpi)

    def assert_columns_fit(self, fit):
        columns = fit["columns"]
        for index, column in enumerate(columns[:2]):
            self.assertLessEqual(column["widest"], column["width"],
                                 "column %d cut: %r" % (index, column))
            self.assertLessEqual(column["left"] + column["width"], columns[index + 1]["left"], fit)
        self.assertLessEqual(columns[2]["widest"], fit["text_room"], fit)

    def test_every_columns_widest_text_is_whole(self):
        self.start_session()
        self.assert_waits("enabled %d 1" % panels.QA_MODE_BUTTON)
        self.drive.click(panels.QA_MODE_BUTTON)
        self.drive.press("F3")
        self.wait_for_lines([("эхо", "Подтверждено: " + MODE_COMMAND)])
        fit = self.drive.ok("journal-fit")
        self.assertEqual(fit["dpi"], self.dpi)
        self.assert_columns_fit(fit)
        print("columns at %d DPI: %r" % (self.dpi, fit["columns"]))
        if self.screenshot:
            whole = os.path.join(self.dir, "screen.png")
            if self.rig.display.screenshot(whole):
                crop(whole, self.drive.journal()["frame"], os.path.join(self.dir, self.screenshot))

        frame = self.drive.journal()["frame"]
        wider = self.drive.ok("journal-resize %d %d" % (frame["width"] + 200, frame["height"]))
        self.assert_columns_fit(wider)
        for before, after in zip(fit["columns"][:2], wider["columns"][:2]):
            self.assertEqual((before["left"], before["width"]), (after["left"], after["width"]))
        self.assertEqual(wider["columns"][2]["width"] - fit["columns"][2]["width"], 200, wider)


class JournalAt100PercentTest(JournalColumnsCase):
    dpi = 96
    screenshot = "journal-100.png"

    def test_a_change_of_resolution_lays_the_columns_out_anew(self):
        """WM_DPICHANGED (a monitor of another scale; the driver sends it, as
        Wine never does): the columns fit their texts in the new font."""
        self.start_session()
        self.drive.press("F3")
        self.wait_for_lines([("сеанс", "Сеанс начат: адрес 01")])
        widths = {}
        for dpi in (144, 192, 96):
            with self.subTest(dpi=dpi):
                fit = self.drive.ok("journal-dpichanged %d" % dpi)
                self.assert_columns_fit(fit)
                widths[dpi] = fit["columns"][0]["width"]
        self.assertGreater(widths[144], widths[96] * 1.3, widths)


class JournalAt150PercentTest(JournalColumnsCase):
    dpi = 144
    screenshot = "journal-150.png"


del JournalColumnsCase  # a base, not a case of its own


class UnwritableJournalTest(JournalCase):
    def prepare_settings(self):
        super().prepare_settings()
        # A folder in the place of today's journal file.
        today = datetime.datetime.now().strftime("%Y%m%d")
        os.makedirs(os.path.join(self.records, "orb-journal-%s.csv" % today))

    def test_a_folder_in_place_of_todays_file_is_told_in_the_status_bar(self):
        # The program's start is the first event the journal cannot keep.
        seen = []

        def told():
            seen.append(self.drive.status())
            return seen[-1] == texts.JOURNAL_FAILED
        self.assertTrue(wait_until(told, 10, step=0.1), seen)
        # The session's record goes on beside it, and nothing more is said.
        self.start_session()
        self.assertTrue(wait_until(lambda: glob.glob(os.path.join(self.records, "orb-2*.csv")), 10))
        self.assertNotEqual(self.drive.status(), texts.JOURNAL_FAILED)
