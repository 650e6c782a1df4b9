"""The window right after start-up, and opening a direct link."""

import os
import re
import subprocess

from harness import panels, texts
from harness.processes import wait_until
from harness.serial_pair import ExclusiveHold
from harness.terminal_case import TerminalCase

# Style bits that the platform, not the table, decides.
WS_VISIBLE = 0x10000000
WS_DISABLED = 0x08000000
WS_VSCROLL = 0x00200000  # a drop-down list hands it on to its list
TABLE_STYLE_MASK = ~(WS_VISIBLE | WS_DISABLED) & 0xFFFFFFFF

# Rows of the table as the operator sees them, spelled out independently.
TABLE_SAMPLES = {
    0: "Адрес: ",
    20: "( °C )",
    24: "+ ##.#",
    65: "-" * 27,
    70: "Svrl расчетное    =",
    74: "Параметры регулятора",
    75: "Внешнее управление",
    76: "Выбор устройства",
    77: "Установить соединение",
    82: "Задание временных интервалов  (сек)",
    128: "Ok",
    129: "Отмена",
}


class StartUpStateTest(TerminalCase):
    def test_window_matches_the_table_control_by_control(self):
        found = self.drive.find()
        self.assertEqual(found["by_geometry"], 142, "controls found where the table puts them")
        self.assertEqual(found["title"], texts.WINDOW_TITLE)
        self.assertEqual((found["x"], found["y"], found["width"], found["height"]),
                         (50, 10, 592, 524))
        table = self.drive.table()
        state = self.drive.dump()
        expected_text = {i: row["text"] for i, row in enumerate(table)}
        expected_text[panels.ADDRESS_FIELD] = "00"  # no registry key yet: the default address
        for index, (row, control) in enumerate(zip(table, state["controls"])):
            with self.subTest(control=index):
                self.assertEqual(control["text"], expected_text[index])
                self.assertEqual(control["visible"], index not in panels.HIDDEN_WITHOUT_LINK)
                self.assertEqual(control["enabled"], index not in panels.DISABLED_WITHOUT_LINK)
                mask = TABLE_STYLE_MASK
                if row["class"] == "COMBOBOX":
                    mask &= ~WS_VSCROLL
                self.assertEqual(control["style"] & mask, row["style"] & mask)
        self.assertEqual(state["focus"], panels.CONNECT)
        self.assertEqual(state["status"], texts.INITIAL_STATUS)

    def test_table_texts_are_the_terminals_own(self):
        table = self.drive.table()
        for index, text in TABLE_SAMPLES.items():
            with self.subTest(control=index):
                self.assertEqual(table[index]["text"], text)
        self.assertEqual([table[i]["text"] for i in panels.VALVE_LABELS],
                         [str(n) for n in range(1, 9)])
        self.assertEqual([table[i]["text"] for i in panels.PHONE_BUTTONS], [""] * 5)


class DirectLinkTest(TerminalCase):
    def test_com1_opens_the_link(self):
        self.drive.click(panels.CONNECT)
        for index in panels.DEVICE_PANEL:
            self.assertTrue(self.drive.control(index)["visible"], "control %d" % index)
        self.assertEqual(self.drive.status(), "")
        self.drive.select(panels.DEVICE_LIST, panels.COM1)
        number = self.drive.control(panels.NUMBER_FIELD)
        self.assertEqual((number["text"], number["enabled"]), ("COM1", False))
        self.drive.click(panels.OK)
        self.assert_waits("status %s" % texts.LINK_OPENED)
        self.assertEqual(self.drive.text(panels.CONNECT), texts.DISCONNECT)
        self.assertTrue(self.drive.control(panels.PARAMETERS)["visible"])
        self.assertTrue(self.drive.control(panels.SELECT_DEVICE)["enabled"])
        for index in panels.DEVICE_PANEL:
            self.assertFalse(self.drive.control(index)["visible"], "control %d" % index)

    def test_connect_button_closes_an_open_link(self):
        self.open_link_to_com1()
        self.assertNotEqual(self.pair.terminal_side_openers(), [])
        self.drive.click(panels.CONNECT)
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT))
        self.assertEqual(self.drive.status(), "")
        self.assertEqual(self.drive.focus(), panels.CONNECT)
        self.assertFalse(self.drive.control(panels.PARAMETERS)["visible"])
        self.assertFalse(self.drive.control(panels.SELECT_DEVICE)["enabled"])
        self.assertEqual(self.pair.terminal_side_openers(), [], "the port is released")

    def assert_open_fails(self):
        self.assert_waits("status %s" % texts.LINK_FAILED)
        self.assertEqual(self.drive.text(panels.CONNECT), texts.CONNECT)
        for index in panels.DEVICE_PANEL:
            self.assertFalse(self.drive.control(index)["visible"], "control %d" % index)
        self.assertFalse(self.drive.control(panels.PARAMETERS)["visible"])
        self.assertFalse(self.drive.control(panels.SELECT_DEVICE)["enabled"])

    def test_com2_without_a_device_fails(self):
        self.open_link(panels.COM2)
        self.assert_open_fails()
        self.assertEqual(self.sim.requests(), [])

    def test_com1_held_by_another_program_fails_and_stays_with_it(self):
        hold = ExclusiveHold(self.rig.com1_path)
        self.addCleanup(hold.release)
        self.open_link(panels.COM1)
        self.assert_open_fails()
        # Once the other program lets go, the same steps open the link.
        hold.release()
        self.open_link_to_com1()


class DirectLinkRefusalLogTest(TerminalCase):
    """A refused direct link: the status bar says only that it failed, the
    line log which step failed and why."""

    orb_args = ("/log", "Z:{dir}/line.log")

    def log_lines(self):
        path = os.path.join(self.dir, "line.log")
        if not os.path.exists(path):
            return []
        with open(path, encoding="ascii") as log:
            return [line.rstrip("\n").split(" ", 2)[2] for line in log]

    def logged_with_system_error(self, refusal):
        """The refusal's line, with the system's error number after it."""
        pattern = re.compile(re.escape(refusal) + r" \(system error [1-9][0-9]*\)$")
        return any(pattern.match(line) for line in self.log_lines())

    def test_the_log_tells_a_port_without_a_device_from_one_held_elsewhere(self):
        # Wine opens a COM port whose tty is missing; its settings then fail.
        self.open_link(panels.COM2)
        self.assert_waits("status %s" % texts.LINK_FAILED)
        self.assertTrue(wait_until(
            lambda: self.logged_with_system_error("open COM2: line settings refused"), 10),
            self.log_lines())
        self.drive.click(panels.CONNECT)  # the port left from the failed open is released
        hold = ExclusiveHold(self.rig.com1_path)
        self.addCleanup(hold.release)
        self.open_link(panels.COM1)
        self.assertTrue(wait_until(lambda: self.logged_with_system_error("open COM1: busy"), 10),
                        self.log_lines())
        self.assertEqual(self.drive.status(), texts.LINK_FAILED)


class FileDialogsTest(TerminalCase):
    """The open and save dialogs load comdlg32 at their first use, not at the
    start: tests/win32/file_dialogs_check.cpp shows each on the display and
    cancels it once it is seen."""
    start_terminal = False

    def test_the_open_and_save_dialogs_come_up_when_first_asked_for(self):
        build = os.path.dirname(os.path.dirname(os.path.dirname(
            os.path.abspath(self.rig.programs.orb))))
        check = os.path.join(build, "tests", "win32", "filedialogscheck.exe")
        self.assertTrue(os.path.exists(check), "build filedialogscheck.exe first: %s" % check)
        result = subprocess.run(self.prefix.command("wine", check), env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
        output = result.stdout.decode("utf-8", "replace")
        self.assertEqual(result.returncode, 0, output)
