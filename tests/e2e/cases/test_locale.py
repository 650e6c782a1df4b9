"""The terminal under a locale whose code page for programs that are not
Unicode is 1252, not 1251: every text it shows, read back in UTF-16, is its
own interface text, and a session record goes to a folder with a Cyrillic
name, in UTF-8 with its byte-order mark whatever the code page, and the line log to a file named
on the command line in Cyrillic."""

import csv
import glob
import os
import time

from cases import test_commands
from harness import panels, texts
from harness.rig import SETTINGS_KEY, western_locale

WESTERN_CODE_PAGE = 1252
RECORD_FOLDER = "Записи сеансов ВРЛ"
LINE_LOG = "журнал линии.log"


def windows_path(path):
    """The Wine path of a Linux path (drive Z: is the root)."""
    return "Z:" + path.replace("/", "\\")


class WesternLocaleTest(test_commands.CommandCase):
    wine_locale = western_locale()
    orb_args = ("/log", "Z:{dir}/" + LINE_LOG)

    def prepare_settings(self):
        self.records = os.path.join(self.dir, RECORD_FOLDER)
        self.prefix.reg_add(SETTINGS_KEY, "RecordFolder", "REG_SZ", windows_path(self.records))

    def setUp(self):
        super().setUp()
        codepage = self.drive.ok("codepage")["codepage"]
        self.assertEqual(codepage, WESTERN_CODE_PAGE, "the locale %s" % self.wine_locale)

    def test_every_control_the_title_and_the_status_read_as_their_texts(self):
        found = self.drive.find()
        self.assertEqual(found["title"], texts.WINDOW_TITLE)
        table = self.drive.table()
        state = self.drive.dump()
        expected = [row["text"] for row in table]
        expected[panels.ADDRESS_FIELD] = texts.DEFAULT_ADDRESS
        self.assertEqual([c["text"] for c in state["controls"]], expected)
        self.assertEqual(state["status"], texts.INITIAL_STATUS)
        self.drive.click(panels.CONNECT)
        self.assertEqual(self.drive.entries(panels.DEVICE_LIST),
                         [texts.SERIAL_PORT1, texts.SERIAL_PORT2])
        self.drive.select(panels.DEVICE_LIST, panels.COM1)
        self.drive.click(panels.OK)
        self.assert_waits("status %s" % texts.LINK_OPENED)
        self.assertEqual(self.drive.text(panels.CONNECT), texts.DISCONNECT)

    def test_a_typed_number_is_stored_and_cyrillic_is_refused(self):
        # The number field takes dialling characters only: Cyrillic pasted on
        # a western system reaches the mask as letters and is refused, never
        # as question marks that would pass.
        self.drive.click(panels.CONNECT)
        self.drive.type(panels.NUMBER_FIELD, "8-495 12,3")
        self.drive.paste(panels.NUMBER_FIELD, "Связь 2")
        self.assertEqual(self.drive.text(panels.NUMBER_FIELD), "8-495 12,3")
        self.drive.right_double_click(panels.PHONE_BUTTONS[0])
        self.assertEqual(self.drive.text(panels.PHONE_BUTTONS[0]), "8-495 12,3")
        self.assertEqual(self.prefix.reg_query(SETTINGS_KEY).get("Phone0"), ("REG_SZ", "8-495 12,3"))

    def test_the_parameters_box_reads_as_its_texts(self):
        self.start_polled_session()
        self.open_parameters_panel()
        time.sleep(1.0)  # the filter settings' reply fills their fields
        self.drive.click(panels.SET_BUTTON)
        self.assert_waits("msgbox", timeout_ms=10000)
        box = self.drive.ok("msgbox")
        self.assertEqual((box.get("title"), box.get("text")),
                         (texts.INFORMATION_TITLE, texts.PARAMETERS_WRITTEN))
        self.drive.ok("msgbox-close")

    def test_a_record_and_the_line_log_go_to_cyrillic_names(self):
        self.start_polled_session()
        pattern = os.path.join(self.records, "orb-[0-9]*.csv")
        deadline = time.monotonic() + 10
        while not glob.glob(pattern) and time.monotonic() < deadline:
            time.sleep(0.1)
        records = glob.glob(pattern)
        self.assertEqual(len(records), 1, os.listdir(self.dir))
        time.sleep(1.0)
        with open(records[0], "rb") as record:
            self.assertEqual(record.read(3), b"\xef\xbb\xbf", "UTF-8 with its mark")
        with open(records[0], encoding="utf-8-sig", newline="") as record:
            header = next(csv.reader(record))
        self.assertEqual(header, texts.RECORD_HEADER)
        self.assertEqual(self.drive.status(), "", "nothing to report")
        with open(os.path.join(self.dir, LINE_LOG), encoding="ascii") as log:
            self.assertTrue(any(" ReadMeasurements " in line for line in log), "the line log")
