"""Modem calls under Wine: the program's own Hayes layer dials regsim as a
modem on COM3 (configured as "Modem0" = "COM3"), with the stored profiles
real modems arrive with, and the system's telephony, a stub under Wine, ends
the start-up with its error box."""

import os
import time

SET_UP = ["AT", "ATZ", "ATE0V1Q0X4&C1&D2"]
# The far end's hang-up on an idle call is seen within this (the watch runs each tick).
IDLE_HANG_UP_LIMIT_S = 2

from harness import panels, texts
from harness.processes import wait_until
from harness.regsim import Regsim
from harness.rig import SETTINGS_KEY
from harness.serial_pair import SerialPair
from harness.terminal_case import TerminalCase

MODEM_POSITION = 2
MODEM_NAME = "Hayes modem (COM3)"
NUMBER = "5551234"
CALL_TIMEOUT_MS = 8000
# The hang-up: the channel given back, DTR (which a pty cannot drop), up to
# 1.2 s of silence, "+++", 1 s of silence and the modem's OK, then ATH.
HANG_UP_TIMEOUT_S = 8
# Well inside a measurement read that nobody answers (it starts 0.2 s after
# its write and lasts 4.3 s).
READ_UNDER_WAY_S = 1.0


class ModemCase(TerminalCase):
    def prepare_settings(self):
        self.prefix.reg_add(SETTINGS_KEY, "Modem0", "REG_SZ", "COM3")

    def setUp(self):
        super().setUp()
        self.modem_pair = SerialPair(self.rig.com3_path, self.rig.modem_peer_path,
                                     os.path.join(self.dir, "socat-modem.log"))
        self.addCleanup(self.modem_pair.close)
        self.modem = Regsim(self.rig.programs.regsim, self.rig.modem_peer_path, self.dir,
                            self.rig.socket_dir, self.simulator_address,
                            self.simulator_args + ("--modem",), name="modem")
        self.addCleanup(self.modem.stop)

    def dial(self, number=NUMBER):
        self.drive.click(panels.CONNECT)
        self.drive.select(panels.DEVICE_LIST, MODEM_POSITION)
        self.drive.type(panels.NUMBER_FIELD, number)
        self.drive.click(panels.OK)

    def connect_call(self):
        self.dial()
        self.assert_waits("status %s" % (texts.MODEM_CONNECTED_FORMAT % 9600),
                          timeout_ms=CALL_TIMEOUT_MS)

    def modem_saw(self, command):
        return command in self.modem.modem_lines()

    def commands_before_dial(self):
        """The AT commands the modem got up to and with the last dial."""
        lines = self.modem.modem_lines()
        dials = [i for i, line in enumerate(lines) if line.startswith("ATD")]
        if not dials:
            return []
        return [line for line in lines[:dials[-1] + 1] if line.startswith("AT")]


class HayesModemTest(ModemCase):
    def test_starts_without_a_telephony_box_and_lists_the_modem(self):
        self.assertEqual(self.drive.entries(panels.DEVICE_LIST), ["COM1", "COM2", MODEM_NAME])
        self.assertFalse(self.drive.call("msgbox")["ok"], "no box at start")
        self.assertEqual(self.drive.status(), texts.INITIAL_STATUS)
        self.drive.click(panels.CONNECT)
        self.drive.select(panels.DEVICE_LIST, MODEM_POSITION)
        number = self.drive.control(panels.NUMBER_FIELD)
        self.assertEqual((number["text"], number["enabled"]), ("", True))

    def test_a_busy_line(self):
        self.modem.command("modem answer busy")
        self.modem.command("modem delay 1500")
        self.dial()
        self.assert_waits("status %s%s" % (texts.DIALLING, NUMBER))
        self.assert_waits("status %s" % texts.BUSY, timeout_ms=CALL_TIMEOUT_MS)
        self.assert_waits("status %s" % texts.BUSY_SIGNAL, timeout_ms=CALL_TIMEOUT_MS)
        self.assertTrue(self.modem_saw("ATDP" + NUMBER), self.modem.modem_lines())
        self.assertFalse(self.drive.control(panels.OK)["visible"], "the no-link panels")
        self.assertEqual(self.drive.text(panels.CONNECT), texts.CONNECT)

    def test_a_full_remote_session_over_the_call(self):
        self.modem.command("modem delay 800")
        self.dial()
        self.assert_waits("status %s%s" % (texts.DIALLING, NUMBER))
        self.assert_waits("status %s" % (texts.MODEM_CONNECTED_FORMAT % 9600),
                          timeout_ms=CALL_TIMEOUT_MS)
        self.assertEqual(self.drive.text(panels.CONNECT), texts.DISCONNECT)
        self.assertFalse(self.drive.control(panels.OK)["visible"])
        self.set_address("01")
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))
        frames = wait_until(lambda: len(self.modem.requests()) >= 9 and self.modem.requests(), 15)
        self.assertGreaterEqual(len(frames or []), 9, "the session and its first periodic poll")
        self.assertEqual(self.sim.requests(), [], "nothing goes to COM1")
        self.assertTrue(self.drive.control(panels.REMOTE)["enabled"])
        # On a modem link the parameters button stays hidden.
        self.assertFalse(self.drive.control(panels.PARAMETERS)["visible"])

    def test_far_end_hang_up(self):
        self.connect_call()
        self.set_address("01")
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))
        self.modem.command("modem hangup")
        self.assert_waits("status %s" % texts.DISCONNECTED, timeout_ms=CALL_TIMEOUT_MS)
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT))
        self.assertFalse(self.drive.control(panels.REMOTE)["enabled"])
        # The requests under way fail and the poll thread releases the call.
        self.assertTrue(wait_until(lambda: self.modem_saw("ATH"), 30), self.modem.modem_lines())
        time.sleep(1)  # the poll thread's reset follows its release of the call
        self.assertEqual(self.drive.status(), texts.DISCONNECTED)
        # A new call can be placed.
        self.dial()
        self.assert_waits("status %s" % (texts.MODEM_CONNECTED_FORMAT % 9600),
                          timeout_ms=CALL_TIMEOUT_MS)

    def test_the_modem_is_set_up_before_the_dial(self):
        self.connect_call()
        self.assertEqual(self.commands_before_dial(), SET_UP + ["ATDP" + NUMBER],
                         self.modem.modem_lines())

    def test_a_far_end_hang_up_while_idle_is_noticed(self):
        self.connect_call()
        started = time.monotonic()
        self.modem.command("modem hangup")
        self.assert_waits("status %s" % texts.DISCONNECTED, timeout_ms=8000)
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT))
        took = time.monotonic() - started
        print("[ figure ] far-end hang-up on an idle call to the no-link panels: %.2f s" % took)
        self.assertLess(took, IDLE_HANG_UP_LIMIT_S + 1, "seen by the watch, not by a request")
        self.assertFalse(self.drive.control(panels.REMOTE)["enabled"])

    def test_no_answer(self):
        self.modem.command("modem answer noanswer")
        self.dial()
        self.assert_waits("status %s" % texts.NO_ANSWER, timeout_ms=CALL_TIMEOUT_MS)
        self.assertFalse(self.drive.control(panels.OK)["visible"], "the no-link panels")
        self.assertEqual(self.drive.text(panels.CONNECT), texts.CONNECT)

    def test_a_pasted_command_never_reaches_the_modem(self):
        self.drive.click(panels.CONNECT)
        self.drive.select(panels.DEVICE_LIST, MODEM_POSITION)
        self.drive.type(panels.NUMBER_FIELD, NUMBER)
        self.drive.paste_bytes(panels.NUMBER_FIELD, b"12\rATZ")
        number = self.drive.text(panels.NUMBER_FIELD)
        self.assertTrue(number and all(c in "0123456789" for c in number), number)
        self.drive.click(panels.OK)
        self.assert_waits("status %s" % (texts.MODEM_CONNECTED_FORMAT % 9600),
                          timeout_ms=CALL_TIMEOUT_MS)
        commands = self.commands_before_dial()
        self.assertEqual(commands, SET_UP + ["ATDP" + number], self.modem.modem_lines())
        lines = self.modem.modem_lines()
        after_dial = lines[lines.index("ATDP" + number) + 1:]
        self.assertNotIn("ATZ", after_dial)

    def test_a_quiet_modem_is_set_up_all_the_same(self):
        self.modem.command("modem profile E0Q1")  # quiet: AT goes unanswered, ATZ too
        self.dial()
        self.assert_waits("status %s" % (texts.MODEM_CONNECTED_FORMAT % 9600), timeout_ms=15000)
        commands = self.commands_before_dial()
        self.assertEqual(commands, ["AT", "AT", "AT"] + SET_UP[1:] + ["ATDP" + NUMBER])

    def test_disconnect_hangs_the_modem_up(self):
        self.connect_call()
        self.drive.click(panels.CONNECT)  # "Разорвать соединение"
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT))
        self.assertTrue(wait_until(lambda: self.modem_saw("ATH"), HANG_UP_TIMEOUT_S),
                        self.modem.modem_lines())
        lines = self.modem.modem_lines()
        self.assertLess(lines.index("escape, command mode"), lines.index("ATH"), lines)
        self.assertEqual(self.drive.status(), "")
        time.sleep(0.5)
        self.assertEqual(self.drive.status(), "", "the hang-up's completion shows nothing")

    def test_a_release_during_a_read_hangs_up_at_once(self):
        self.connect_call()
        self.set_address("01")
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))
        self.modem.command("silent on")
        # A measurement request the controller leaves unanswered: its read
        # starts after the pause that follows the write and waits 4.3 s.
        self.assertTrue(wait_until(lambda: self.modem.frames(("ignored",)), 15))
        time.sleep(READ_UNDER_WAY_S)
        self.drive.click(panels.CONNECT)  # "Разорвать соединение"
        released = time.monotonic()
        self.assertTrue(wait_until(lambda: self.modem_saw("ATH"), HANG_UP_TIMEOUT_S),
                        self.modem.modem_lines())
        print("\nhang-up after a release during a read: ATH %.2f s after the click"
              % (time.monotonic() - released))
        lines = self.modem.modem_lines()
        self.assertLess(lines.index("escape, command mode"), lines.index("ATH"), lines)

    def test_closing_the_window_during_a_call_hangs_up(self):
        self.connect_call()
        self.set_address("01")
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))
        started = time.monotonic()
        self.assertEqual(self.close_orb(), 0)
        took = time.monotonic() - started
        print("[ figure ] window closed during a call to the end of orb.exe: %.2f s" % took)
        self.assertLess(took, 10, "a generous bound against a hang")
        # Under Wine a pty cannot drop DTR: the guarded escape ends the call.
        lines = self.modem.modem_lines()
        self.assertIn("escape, command mode", lines)
        self.assertTrue(self.modem_saw("ATH"), lines)

    def test_closing_the_window_while_dialling_ends_the_dial(self):
        self.modem.command("modem delay 20000")
        self.dial()
        self.assert_waits("status %s%s" % (texts.DIALLING, NUMBER))
        started = time.monotonic()
        self.assertEqual(self.close_orb(), 0)
        took = time.monotonic() - started
        print("[ figure ] window closed while dialling to the end of orb.exe: %.2f s" % took)
        self.assertLess(took, 10, "a generous bound against a hang")
        lines = self.modem.modem_lines()
        self.assertIn("dial aborted", lines)
        self.assertTrue(self.modem_saw("ATH"), lines)


class ModemWithStoredProfileTest(ModemCase):
    """A modem that answers in numeric codes, set up by "ModemInit" so that
    it stays numeric through the dial."""
    MODEM_INIT = "ATE0V0X4&C1&D2"

    def prepare_settings(self):
        super().prepare_settings()
        self.prefix.reg_add(SETTINGS_KEY, "ModemInit", "REG_SZ", self.MODEM_INIT)

    def test_numeric_codes_connect(self):
        self.modem.command("modem profile E1V0Q0X0&C0&D0")
        self.connect_call()
        self.assertEqual(self.commands_before_dial(),
                         ["AT", "ATZ", self.MODEM_INIT, "ATDP" + NUMBER], self.modem.modem_lines())
        self.assertIn("-> CONNECT 9600", self.modem.modem_lines())


class ModemInitThatDialsTest(ModemCase):
    """A "ModemInit" that would dial in the middle of the set-up is not used:
    the terminal's own set-up stands, and the only dial is the operator's."""

    def prepare_settings(self):
        super().prepare_settings()
        self.prefix.reg_add(SETTINGS_KEY, "ModemInit", "REG_SZ", "ATD5550000")

    def test_the_default_set_up_stands(self):
        self.connect_call()
        self.assertEqual(self.commands_before_dial(), SET_UP + ["ATDP" + NUMBER],
                         self.modem.modem_lines())
        dials = [line for line in self.modem.modem_lines() if line.startswith("ATD")]
        self.assertEqual(dials, ["ATDP" + NUMBER])


class TapiUnderWineTest(TerminalCase):
    """The system's telephony, chosen on the command line, under Wine's stub."""
    start_terminal = False
    orb_args = ("/tapi",)

    def test_the_stub_ends_the_start_up_with_the_telephony_box(self):
        self.orb = self.start_orb()
        box = self.drive.ok("startbox 20000 %s" % texts.TAPI_ERROR_TITLE, timeout=30)
        self.assertEqual(box["text"], "lineGetProviderList failed: LINEERR_OPERATIONFAILED")
        self.assertTrue(box["closed"])
        code = self.orb.wait(15)
        self.assertEqual(code, 0, "a clean end after the box")
        self.assertTrue(self.drive.wait("gone", 5000)["ok"])
