"""Rounds under Wine against regsim's fleet: the modem simulator routes five
numbers to five sites (one answers, one is busy and then answers the retry,
one never answers, one hangs up while the session is read, one has a
failure code). A round calls each in turn and writes the round file, the
journal lines and the session records; a stop mid-round hangs up; a close
mid-round ends the program."""

import csv
import glob
import os
import time

from harness import fleet
from harness.processes import wait_until
from harness.regsim import Regsim
from harness.rig import SETTINGS_KEY
from harness.serial_pair import SerialPair
from harness.terminal_case import TerminalCase

RECORD_FOLDER_VALUE = "RecordFolder"
START, STOP, STAY = 101, 102, 103  # the round window's buttons
IDLE = "Обход не идёт."
ROUND_TIMEOUT_S = 150
OUTCOME_COLUMN, FAILURE_COLUMN, ATTEMPTS_COLUMN = 4, 10, 13


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class RoundCase(TerminalCase):
    orb_args = ("/log", "Z:{dir}/line.log")

    def prepare_settings(self):
        self.records = os.path.join(self.dir, "records")
        self.prefix.reg_add(SETTINGS_KEY, RECORD_FOLDER_VALUE, "REG_SZ", windows_path(self.records))
        self.prefix.reg_add(SETTINGS_KEY, "Modem0", "REG_SZ", "COM3")
        fleet.store_sites(self.prefix, self.modem_sites(), retry_minutes=0, retries=1)

    def modem_sites(self):
        """The fleet the modem simulator plays and the terminal's sites."""
        return fleet.FIVE

    def setUp(self):
        super().setUp()
        self.modem_pair = SerialPair(self.rig.com3_path, self.rig.modem_peer_path,
                                     os.path.join(self.dir, "socat-modem.log"))
        self.addCleanup(self.modem_pair.close)
        self.modem = Regsim(self.rig.programs.regsim, self.rig.modem_peer_path, self.dir,
                            self.rig.socket_dir, self.simulator_address,
                            self.simulator_args + ("--modem",)
                            + fleet.regsim_args(self.modem_sites()),
                            name="modem")
        self.addCleanup(self.modem.stop)

    def open_round_window(self):
        self.assertTrue(wait_until(lambda: self.drive.round_menu()["open"], 10), "no round window")

    def status(self):
        return self.drive.round()["status"]

    def wait_for_status(self, predicate, timeout_s=ROUND_TIMEOUT_S):
        seen = {}

        def reached():
            seen["status"] = self.status()
            return predicate(seen["status"])
        self.assertTrue(wait_until(reached, timeout_s, step=0.3), seen.get("status"))

    def round_rows(self):
        files = sorted(glob.glob(os.path.join(self.records, "orb-round-*.csv")))
        self.assertEqual(len(files), 1, files)
        with open(files[0], encoding="utf-8-sig", newline="") as rows:
            return list(csv.reader(rows))

    def journal_rows(self):
        """The journal files' rows (time, kind, text, record, site)."""
        rows = []
        for path in sorted(glob.glob(os.path.join(self.records, "orb-journal-*.csv"))):
            with open(path, encoding="utf-8-sig", newline="") as journal:
                rows += [row + [""] * (5 - len(row)) for row in list(csv.reader(journal))[1:]]
        return rows

    def journal_texts(self):
        """The journal files' lines, UTF-8 with a mark or code page 1251."""
        texts = []
        for path in sorted(glob.glob(os.path.join(self.records, "orb-journal-*.csv"))):
            with open(path, "rb") as journal:
                data = journal.read()
            text = (data[3:].decode("utf-8") if data.startswith(b"\xef\xbb\xbf")
                    else data.decode("cp1251", errors="replace"))
            texts += [" ".join(row) for row in csv.reader(text.splitlines())]
        return texts


class RoundTest(RoundCase):
    def test_a_round_of_five_calls_each_site_and_keeps_what_it_found(self):
        self.open_round_window()
        self.drive.round_click(START)
        self.wait_for_status(lambda status: status == IDLE)
        rows = self.round_rows()
        by_name = {row[0]: row for row in rows[1:]}
        self.assertEqual(sorted(by_name), sorted(site[0] for site in fleet.FIVE), rows)
        expected = {
            "Северная": ("выполнен", "1"),
            "Южная": ("выполнен", "2"),  # busy, then answered the retry
            "Западная": ("нет ответа", "2"),  # the retry went unanswered too
            "Восточная": ("обрыв", "1"),
            "Центральная": ("выполнен", "1"),
        }
        for name, (outcome, attempts) in expected.items():
            self.assertEqual((by_name[name][OUTCOME_COLUMN], by_name[name][ATTEMPTS_COLUMN]),
                             (outcome, attempts), by_name[name])
        self.assertEqual(by_name["Центральная"][FAILURE_COLUMN], "3")
        self.assertEqual(by_name["Северная"][FAILURE_COLUMN], "0")
        # Every call ended with a hang-up before the next was dialled.
        lines = self.modem.modem_lines()
        dials = [line for line in lines if line.startswith("ATD")]
        self.assertEqual(len(dials), 7, (rows, lines))
        # The last hang-up goes on after the round (escape guard times, ATH).
        self.assertTrue(wait_until(lambda: sum(1 for line in self.modem.modem_lines()
                                               if line.startswith("ATH")) == 7, 10),
                        self.modem.modem_lines())
        # No second ReadParameters at a site: one per session start.
        parameters = [f for f in self.modem.requests() if bytes(f.data[1:4]) == b"\x03\x00\x37"]
        self.assertEqual(len(parameters), 4, "one per answered session")
        # The round's lines, each with its site in a field of its own.
        lines = [(row[2], row[4]) for row in self.journal_rows()]
        for line in (("Обход начат", ""), ("Обход: занято, повтор через 0 мин", "Южная"),
                     ("Обход: выполнен", "Центральная"), ("Обход закончен", "")):
            self.assertIn(line, lines)
        # A session record per answered call, named with its site.
        records = [os.path.basename(p) for p in glob.glob(os.path.join(self.records, "orb-2*.csv"))]
        for name in ("Северная", "Южная", "Восточная", "Центральная"):
            self.assertTrue(any(r.endswith("-%s.csv" % name) for r in records), (name, records))

    def test_a_stop_mid_round_hangs_up_and_dials_nothing_more(self):
        self.open_round_window()
        self.drive.round_click(START)
        self.wait_for_status(lambda status: "Южная" in status, 60)
        self.drive.round_click(STOP)
        self.wait_for_status(lambda status: status == IDLE, 10)
        self.assertTrue(wait_until(lambda: self.modem.modem_lines()[-1:] == ["ATH"]
                                   or "ATH" in self.modem.modem_lines()[-3:], 15),
                        self.modem.modem_lines())
        dials = len([line for line in self.modem.modem_lines() if line.startswith("ATD")])
        time.sleep(5)
        self.assertEqual(len([line for line in self.modem.modem_lines() if line.startswith("ATD")]),
                         dials, "dialled on after the stop")
        self.assertIn("Обход остановлен оператором", "\n".join(self.journal_texts()))

    def test_a_close_mid_round_ends_the_program(self):
        self.open_round_window()
        self.drive.round_click(START)
        self.wait_for_status(lambda status: "Северная" in status, 30)
        self.assertTrue(wait_until(lambda: any(line.startswith("CONNECT") or "CONNECT" in line
                                               for line in self.modem.modem_lines()), 20))
        started = time.monotonic()
        self.drive.close_window()
        code = self.orb.wait(30)
        took = time.monotonic() - started
        print("[ figure ] close during a round's call to the end of the process: %.2f s" % took)
        self.assertIsNotNone(code, "orb.exe did not end")
        self.assertIn("Обход прерван: программа закрывается", "\n".join(self.journal_texts()))
