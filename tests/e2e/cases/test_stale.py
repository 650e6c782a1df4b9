"""Replies that come late against the simulator: the session ended while a
delayed ReadMeasurements was on its way, the link closed while a delayed
ReadParameters was on its way, and "Установить" with a parameter the
controller reports as NaN. A reply of an ended session or a closed link
presents nothing and enables nothing; a field that shows no value of its
own refuses its group's send until the operator types one."""

import time

from harness import panels, texts
from harness.terminal_case import TerminalCase

frame = texts.frame

# The operator's commands that a mode display enables.
COMMANDS = ([panels.PA_CHANGE_BUTTON, panels.QA_CHANGE_BUTTON, panels.QM_CHANGE_BUTTON]
            + list(range(panels.FIRST_STEP_BUTTON, panels.LAST_MODE_BUTTON + 1)))
DELAY_MS = 1500
# Regsim's lasting delays: function 4 from register 0x13, function 3 from 0x37.
DELAY_MEASUREMENTS = "delay-function 4@0x13 %d" % DELAY_MS
DELAY_PARAMETERS = "delay-function 3@0x37 %d" % DELAY_MS
MEASUREMENTS_REPLY_HEAD = bytes([0x01, 0x04, 0x24])
PARAMETERS_REPLY_HEAD = bytes([0x01, 0x03, 0x26])
WRITE_PARAMETERS_HEAD = frame("01 10 00 37 00 12")
P2MAX_NAME = "P2Max (кгс/см2)"


class StaleCase(TerminalCase):
    def start_polled_session(self):
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6)
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))

    def replies_starting(self, head):
        return [f for f in self.sim.frames(("out",)) if f.data.startswith(head)]

    def wait_for_request(self, wanted, after, timeout_s=10.0):
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            if wanted in [f.data for f in self.sim.requests()[after:]]:
                return
            time.sleep(0.02)
        self.fail("%r not written" % wanted)

    def wait_for_reply(self, head, count, timeout_s=8.0):
        deadline = time.monotonic() + timeout_s
        while len(self.replies_starting(head)) < count and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertGreaterEqual(len(self.replies_starting(head)), count, "the late reply went out")


class SessionEndedDuringADelayedReplyTest(StaleCase):
    def test_a_measurement_reply_after_the_session_end_enables_nothing(self):
        self.start_polled_session()
        self.assert_waits("enabled %d 1" % panels.PA_MODE_BUTTON, timeout_ms=8000)
        self.sim.command(DELAY_MEASUREMENTS)
        count = len(self.sim.requests())
        self.wait_for_request(texts.READ_MEASUREMENTS_01, count)
        replies = len(self.replies_starting(MEASUREMENTS_REPLY_HEAD))
        self.drive.click(panels.REMOTE)  # the session ends while the reply is on its way
        self.assert_waits("enabled %d 0" % panels.PA_MODE_BUTTON)
        self.wait_for_reply(MEASUREMENTS_REPLY_HEAD, replies + 1)
        time.sleep(0.5)  # the terminal has read and handled it
        for index in COMMANDS:
            with self.subTest(control=index):
                self.assertFalse(self.drive.control(index)["enabled"])
        writes = [f.data for f in self.sim.requests()[count:] if f.data[1] in (0x06, 0x10)]
        self.assertEqual(writes, [], "nothing written without a session")

        # The next session's mode display is not held back.
        self.sim.command("delay-function off")
        count = len(self.sim.requests())
        self.drive.click(panels.REMOTE)
        self.wait_for_request(texts.REMOTE_CONNECT_01, count)
        self.assert_waits("enabled %d 1" % panels.PA_MODE_BUTTON, timeout_ms=8000)


class LinkClosedDuringADelayedReplyTest(StaleCase):
    def test_a_parameters_reply_after_the_disconnect_opens_no_panel(self):
        self.start_polled_session()
        self.assert_waits("enabled %d 1" % panels.PARAMETERS, timeout_ms=8000)
        self.sim.command(DELAY_PARAMETERS)
        count = len(self.sim.requests())
        self.drive.click(panels.PARAMETERS)
        self.wait_for_request(texts.READ_PARAMETERS_01, count)
        self.drive.click(panels.CONNECT)  # "Разорвать соединение"
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT))
        time.sleep(DELAY_MS / 1000.0 + 1.0)
        self.assertFalse(self.drive.control(panels.SET_BUTTON)["visible"])
        self.assertTrue(self.drive.control(panels.CONNECT)["visible"])
        self.assertEqual(self.drive.text(panels.CONNECT), texts.CONNECT)
        self.assertFalse(self.drive.call("msgbox")["ok"])


class SetWithANanParameterTest(StaleCase):
    def test_set_sends_nothing_while_p2max_shows_nan_then_the_typed_value(self):
        self.sim.command("set p2max nan")
        self.start_polled_session()
        self.assert_waits("enabled %d 1" % panels.PARAMETERS, timeout_ms=8000)
        self.drive.click(panels.PARAMETERS)
        self.assert_waits("visible %d 1" % panels.SET_BUTTON, timeout_ms=8000)
        self.assert_waits("text %d nan" % panels.P2_MAX_FIELD)
        time.sleep(1.0)  # the filter settings' reply
        count = len(self.sim.requests())
        self.drive.click(panels.SET_BUTTON)
        self.assert_waits("status %s" % (texts.FIELD_NEEDS_VALUE_FORMAT % P2MAX_NAME))
        time.sleep(1.5)
        writes = [f.data for f in self.sim.requests()[count:] if f.data[1] == 0x10]
        self.assertEqual(writes, [], "neither write of the pair")
        self.assertEqual(self.drive.text(panels.P2_MAX_FIELD), "nan", "the truth stays shown")

        self.drive.type(panels.P2_MAX_FIELD, "0900")  # the point comes by itself
        self.assert_waits("text %d 09.00" % panels.P2_MAX_FIELD)
        self.drive.click(panels.SET_BUTTON)
        self.assert_waits("msgbox", timeout_ms=10000)
        writes = [f.data for f in self.sim.requests()[count:] if f.data[1] == 0x10]
        self.assertTrue(writes and writes[0].startswith(WRITE_PARAMETERS_HEAD), writes)
        self.assertEqual(writes[0][7:11], frame("00 00 41 10"), "P2Max 9.0 as typed")
        self.drive.ok("msgbox-close")
        self.assertEqual(float(self.sim.command("get p2max").split()[-1]), 9.0)
