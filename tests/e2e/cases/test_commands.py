"""The operator's commands against the simulator: the mode buttons, the
valve labels, the Svrl step buttons, the parameters panel's buttons, and
commands again after a link lost with a mode change pending.

Most of these cases need parts that come with other branches: the live
view's mode display, which alone enables the command buttons (`live`), and
the read-backs and confirmations, which open the parameters panel and show
the filter button's text (`fields`). Until both have landed those cases are
skipped, each naming what it needs."""

import time
import unittest

from harness import panels, texts
from harness.terminal_case import TerminalCase

# What has not landed on this branch yet; with `live` and `fields` merged,
# every case below runs.
NOT_YET_LANDED = set()


def needs(*parts):
    missing = sorted(set(parts) & NOT_YET_LANDED)
    return unittest.skipIf(missing, "needs the branch(es) %s" % ", ".join(missing))


frame = texts.frame

# Written out by hand, to address 01 (checksums included).
WRITE_REGIME_01 = {  # by mode button
    panels.QM_MODE_BUTTON: frame("01 06 00 24 00 05 09 C2"),
    panels.QA_MODE_BUTTON: frame("01 06 00 24 00 04 C8 02"),
    panels.PA_MODE_BUTTON: frame("01 06 00 24 00 03 89 C0"),
    panels.STEP_MODE_BUTTON: frame("01 06 00 24 00 02 48 00"),
    panels.MANUAL_MODE_BUTTON: frame("01 06 00 24 00 01 08 01"),
}
MODE_CODES = {panels.QM_MODE_BUTTON: 5, panels.QA_MODE_BUTTON: 4, panels.PA_MODE_BUTTON: 3,
              panels.STEP_MODE_BUTTON: 2, panels.MANUAL_MODE_BUTTON: 1}
MODE_BUTTONS = sorted(MODE_CODES)
VALVE_1_ON_01 = frame("01 05 00 01 FF 00 DD FA")
VALVE_2_OFF_01 = frame("01 05 00 02 00 00 6C 0A")
SVRL_STEP_UP_01 = frame("01 05 00 09 FF 00 5C 38")
FILTER_OFF_01 = frame("01 06 00 49 00 00 58 1C")
FILTER_ON_01 = frame("01 06 00 49 00 FF 18 5C")
# The simulator's parameters and filter settings as the panel reads them
# back, written again unchanged.
WRITE_PARAMETERS_01 = frame(
    "01 10 00 37 00 12 24 00 00 41 00 00 00 40 40 00 00 3F 00 00 00 41 48 00 00 3F 00"
    " 00 05 00 0A 00 1E 00 19 00 10 00 0A 00 40 00 80 B6 69")
WRITE_FILTER_SETTINGS_01 = frame("01 10 00 4A 00 05 0A 00 04 00 02 00 0A 00 00 41 80 F2 83")
FILTER_TEXT_SWITCH_ON = "Фильтр (I)"  # the filter is off: the next press switches it on
FILTER_TEXT_SWITCH_OFF = "Фильтр (0)"

# Five attempts of a request that gets no answer, and the teardown after them.
TEARDOWN_TIMEOUT_MS = 40000


class CommandCase(TerminalCase):
    def start_polled_session(self):
        """A link to COM1 and the session at address 01, the first reads answered."""
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6)
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))

    def written_after(self, count, wanted, timeout_s=10.0):
        """The frames written after the first `count` once `wanted` is among them."""
        def seen():
            frames = [f.data for f in self.sim.requests()[count:]]
            return frames if wanted in frames else None
        deadline = time.monotonic() + timeout_s
        frames = None
        while frames is None and time.monotonic() < deadline:
            frames = seen()
            time.sleep(0.05)
        self.assertIsNotNone(frames, "%r not written; after %d: %r"
                             % (wanted, count, self.sim.requests()[count:]))
        return frames

    def sim_value(self, name):
        """`get NAME` of the simulator, as an int."""
        return int(self.sim.command("get %s" % name).split()[-1], 0)

    def wait_sim(self, name, value, timeout_s=5.0):
        deadline = time.monotonic() + timeout_s
        while self.sim_value(name) != value and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.sim_value(name), value, name)

    def pushed(self):
        return [b for b in MODE_BUTTONS if self.drive.control(b)["pushed"]]

    def open_parameters_panel(self):
        count = len(self.sim.requests())
        self.drive.click(panels.PARAMETERS)
        frames = self.written_after(count, texts.READ_FILTER_SETTINGS_01)
        self.assertEqual(frames[frames.index(texts.READ_PARAMETERS_01) + 1],
                         texts.READ_FILTER_SETTINGS_01)
        self.assert_waits("visible %d 1" % panels.SET_BUTTON)


class ModeButtonsTest(CommandCase):
    @needs("live")
    def test_each_mode_button_writes_its_code_with_the_pushed_look(self):
        self.start_polled_session()
        self.assert_waits("enabled %d 1" % panels.QM_MODE_BUTTON)
        for button in MODE_BUTTONS:
            with self.subTest(button=button):
                count = len(self.sim.requests())
                self.drive.click(button)
                self.assertEqual(self.pushed(), [button], "the pushed look moves at once")
                self.written_after(count, WRITE_REGIME_01[button])
                self.wait_sim("mode", MODE_CODES[button])
                self.assert_waits("enabled %d 1" % button)
        # The next measurement replies show the mode written: the look stays.
        count = len(self.sim.requests())
        self.written_after(count, texts.READ_MEASUREMENTS_01)
        time.sleep(0.5)
        self.assertEqual(self.pushed(), [panels.MANUAL_MODE_BUTTON])


class ValveCommandsTest(CommandCase):
    @needs("live", "fields")  # the second click waits for the first one's confirmation
    def test_a_valve_click_switches_the_valve_in_the_simulator(self):
        self.start_polled_session()
        self.sim.command("set mode 1")  # manual control offers the valve labels
        self.assert_waits("enabled %d 1" % panels.FIRST_VALVE_LABEL)
        self.assertEqual(self.sim_value("valves") & 0x03, 0x02, "valve 1 off, valve 2 on")

        count = len(self.sim.requests())
        self.drive.mouse_click(panels.FIRST_VALVE_LABEL)  # valve 1: off, so on
        self.written_after(count, VALVE_1_ON_01)
        self.wait_sim("valves", self.sim_value("valves") | 0x01)

        # Once a measurement reply has come after the command, the next one.
        count = len(self.sim.requests())
        self.written_after(count, texts.READ_MEASUREMENTS_01)
        time.sleep(0.5)
        count = len(self.sim.requests())
        self.drive.mouse_click(panels.FIRST_VALVE_LABEL + 1)  # valve 2: on, so off
        self.written_after(count, VALVE_2_OFF_01)
        self.wait_sim("valves", self.sim_value("valves") & ~0x02 & 0xFF)

        # Valves 7 and 8 carry no command.
        count = len(self.sim.requests())
        for label in (panels.FIRST_VALVE_LABEL + 6, panels.FIRST_VALVE_LABEL + 7):
            self.drive.mouse_click(label)
        time.sleep(2.5)
        coils = [f.data for f in self.sim.requests()[count:] if f.data[1] == 0x05]
        self.assertEqual(coils, [], "no coil written for valves 7 and 8")

    @needs("live")
    def test_svrl_plus_one_in_step_control_moves_svrl_calculated(self):
        self.start_polled_session()
        self.sim.command("set mode 2")
        self.assert_waits("enabled %d 1" % panels.STEP_UP_BUTTON)
        before = self.sim_value("svrl_calc")
        count = len(self.sim.requests())
        self.drive.click(panels.STEP_UP_BUTTON)
        self.written_after(count, SVRL_STEP_UP_01)
        self.wait_sim("svrl_calc", before + 1)
        self.assert_waits("text %d %d" % (panels.CALCULATED_SVRL, before + 1))


class ParametersPanelTest(CommandCase):
    def test_the_parameters_button_reads_the_parameters_then_the_filter_settings(self):
        self.start_polled_session()
        count = len(self.sim.requests())
        self.drive.click(panels.PARAMETERS)
        frames = self.written_after(count, texts.READ_FILTER_SETTINGS_01)
        reads = [f for f in frames if f in (texts.READ_PARAMETERS_01,
                                             texts.READ_FILTER_SETTINGS_01)]
        self.assertEqual(reads, [texts.READ_PARAMETERS_01, texts.READ_FILTER_SETTINGS_01])

    @needs("fields")
    def test_set_writes_the_parameters_then_the_filter_settings_and_says_so_once(self):
        self.start_polled_session()
        self.open_parameters_panel()
        time.sleep(1.0)  # the filter settings' reply fills their fields
        count = len(self.sim.requests())
        self.drive.click(panels.SET_BUTTON)
        self.assert_waits("msgbox", timeout_ms=10000)
        frames = self.written_after(count, WRITE_FILTER_SETTINGS_01)
        writes = [f for f in frames if f[1] == 0x10]
        self.assertEqual(writes, [WRITE_PARAMETERS_01, WRITE_FILTER_SETTINGS_01])
        box = self.drive.ok("msgbox")
        self.assertEqual(box.get("text"), "Установка выполнена.")
        self.drive.ok("msgbox-close")
        time.sleep(3.0)
        self.assertFalse(self.drive.call("msgbox")["ok"], "one box per write")

    @needs("fields")
    def test_the_poll_goes_on_while_the_parameters_set_box_is_up(self):
        """The box is the interface thread's: while it stays up, the
        periodic reads keep reaching the controller."""
        self.start_polled_session()
        self.open_parameters_panel()
        time.sleep(1.0)  # the filter settings' reply fills their fields
        self.drive.click(panels.SET_BUTTON)
        self.assert_waits("msgbox", timeout_ms=10000)
        box = self.drive.ok("msgbox")
        self.assertEqual((box.get("title"), box.get("text")),
                         ("Информация", "Установка выполнена."))
        before = len(self.sim.requests())
        time.sleep(7.0)  # three periods of the poll and more
        reads = [f for f in self.sim.requests()[before:] if f.data == texts.READ_MEASUREMENTS_01]
        self.assertTrue(self.drive.call("msgbox")["ok"], "the box is still up")
        print("\nmeasurement reads in 7 s under the box: %d" % len(reads))
        self.assertGreaterEqual(len(reads), 3)
        self.drive.ok("msgbox-close")

    @needs("fields")
    def test_filter_alternates_its_text_with_the_simulators_switch(self):
        self.start_polled_session()
        self.open_parameters_panel()
        self.assertEqual(self.sim_value("filter"), 0x00FF)
        self.assert_waits("text %d %s" % (panels.FILTER_BUTTON, FILTER_TEXT_SWITCH_OFF))
        for sent, register, text in ((FILTER_OFF_01, 0x0000, FILTER_TEXT_SWITCH_ON),
                                     (FILTER_ON_01, 0x00FF, FILTER_TEXT_SWITCH_OFF)):
            count = len(self.sim.requests())
            self.drive.click(panels.FILTER_BUTTON)
            self.written_after(count, sent)
            self.wait_sim("filter", register)
            self.assert_waits("text %d %s" % (panels.FILTER_BUTTON, text))

    @needs("fields")
    def test_exit_and_a_lost_link_bring_the_main_view_back(self):
        self.start_polled_session()
        main_view = self.drive.dump()["controls"]
        self.open_parameters_panel()
        for index in (panels.CONNECT, panels.QM_MODE_BUTTON, panels.CALCULATED_SVRL):
            self.assertFalse(self.drive.control(index)["visible"], "control %d" % index)
        self.drive.click(panels.EXIT_BUTTON)
        after = self.drive.dump()["controls"]
        self.assertEqual([c["visible"] for c in after], [c["visible"] for c in main_view])

        self.open_parameters_panel()
        self.sim.command("silent on")
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT),
                          timeout_ms=TEARDOWN_TIMEOUT_MS)
        state = self.drive.dump()["controls"]
        for index, control in enumerate(state):
            with self.subTest(control=index):
                self.assertEqual(control["visible"], index not in panels.HIDDEN_WITHOUT_LINK)


class PendingChangeAfterLinkLossTest(CommandCase):
    @needs("live")
    def test_a_link_lost_with_a_mode_change_pending_lets_the_operator_command_again(self):
        self.start_polled_session()
        self.assert_waits("enabled %d 1" % panels.QM_MODE_BUTTON)
        self.sim.command("silent on")
        self.drive.click(panels.QM_MODE_BUTTON)  # never confirmed
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT),
                          timeout_ms=TEARDOWN_TIMEOUT_MS)
        self.sim.command("silent off")

        self.start_polled_session()
        # The mode display is not held back by the lost change: it enables
        # the commands again, and the next one reaches the controller.
        self.assert_waits("enabled %d 1" % panels.QA_MODE_BUTTON, timeout_ms=8000)
        self.assertEqual(self.pushed(), [panels.PA_MODE_BUTTON], "the controller's mode shown")
        count = len(self.sim.requests())
        self.drive.click(panels.QA_MODE_BUTTON)
        self.written_after(count, WRITE_REGIME_01[panels.QA_MODE_BUTTON])
        self.wait_sim("mode", 4)
