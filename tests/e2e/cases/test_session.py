"""The remote session over COM1: the address panel, bad input typed and
pasted into the address and number fields, "Внешнее управление", the
session's first reads, the periodic poll, an unanswered address, and an
operator clicking faster than the link serves."""

import os
import statistics
import time

from harness import panels, texts
from harness.processes import wait_until
from harness.terminal_case import TerminalCase

POLL_PERIOD_BOUNDS_MS = (1700, 2800)


def data(frames):
    return [f.data for f in frames]


class AddressPanelTest(TerminalCase):
    def test_select_device_opens_the_panel_and_its_second_press_connects(self):
        self.open_link_to_com1()
        self.drive.click(panels.SELECT_DEVICE)
        for index in panels.ADDRESS_PANEL:
            self.assertTrue(self.drive.control(index)["visible"], "control %d" % index)
        self.assertFalse(self.drive.control(panels.PARAMETERS)["enabled"])
        self.assertFalse(self.drive.control(panels.REMOTE)["enabled"])
        self.assertEqual(self.drive.text(panels.ADDRESS_FIELD), "00")
        self.drive.type(panels.ADDRESS_FIELD, "01")
        self.assertEqual(self.drive.text(panels.ADDRESS_FIELD), "01")
        time.sleep(0.5)
        self.assertEqual(self.sim.requests(), [], "the first press sends nothing")

        self.drive.click(panels.SELECT_DEVICE)
        for index in panels.ADDRESS_PANEL:
            self.assertFalse(self.drive.control(index)["visible"], "control %d" % index)
        # The second press queues a RemoteConnect to the new address; the
        # simulator answers, so the session starts with its five reads.
        frames = self.wait_for_requests(6)
        self.assertEqual(data(frames[:6]), [texts.REMOTE_CONNECT_01] + texts.SESSION_START_01)
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))
        self.assertEqual(self.drive.status(), "")
        self.assertTrue(self.drive.control(panels.REMOTE)["enabled"])
        self.assertTrue(self.drive.control(panels.PARAMETERS)["enabled"])
        self.assertEqual(self.drive.focus(), panels.SELECT_DEVICE)

    def test_bad_typed_and_pasted_input_keeps_a_valid_address(self):
        # The number field, enabled as soon as the device-selection panel is
        # shown, takes the first 16 characters of a longer paste, wide digits
        # as well as narrow dialling characters (it scrolls rather than stop
        # at its width).
        self.drive.click(panels.CONNECT)
        for pasted in ("12345678901234567890", "-" * 30):
            self.drive.paste(panels.NUMBER_FIELD, pasted)
            self.assertEqual(self.drive.text(panels.NUMBER_FIELD), pasted[:16])
        self.drive.select(panels.DEVICE_LIST, panels.COM1)
        self.drive.click(panels.OK)
        self.assert_waits("status %s" % texts.LINK_OPENED)

        self.drive.click(panels.SELECT_DEVICE)
        self.assert_waits("visible %d 1" % panels.ADDRESS_FIELD)
        # Each step types or pastes over the whole field; the field then shows
        # the last accepted address: lower case becomes capitals, at most two
        # characters are taken, a character outside 0-9/A-F brings it back.
        steps = [
            ("type", "g", "00"),
            ("type", "z", "00"),
            ("type", "1f", "1F"),
            ("type", "g", "1F"),
            ("paste", "ABCDEF", "AB"),
            ("paste", "xy", "AB"),
            ("paste", "7", "7"),
            ("type", "dd", "DD"),  # wider than the field: it scrolls
            ("type", "1f", "1F"),
        ]
        for action, text, shown in steps:
            getattr(self.drive, action)(panels.ADDRESS_FIELD, text)
            self.assertEqual(self.drive.text(panels.ADDRESS_FIELD), shown, "%s %r" % (action, text))

        self.drive.click(panels.SELECT_DEVICE)
        frames = self.wait_for_requests(1)
        self.assertEqual(frames[0].data[0], 0x1F, "RemoteConnect to 1F: %r" % frames[0])
        self.assertEqual(frames[0].data[1:6], texts.REMOTE_CONNECT_01[1:6])


class RemoteSessionTest(TerminalCase):
    def test_remote_control_connects_then_polls_about_every_2050_ms(self):
        self.open_link_to_com1()
        self.assertFalse(self.drive.control(panels.REMOTE)["enabled"],
                         "disabled until a session was answered")
        # "Внешнее управление" starts out disabled; the address panel's second
        # press is the operator's first way in, and a session ended with the
        # button can be started again with it.
        self.set_address("01")
        self.wait_for_requests(6)
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))
        self.drive.click(panels.REMOTE)  # ends the session; nothing is sent
        self.assertFalse(self.drive.control(panels.PARAMETERS)["enabled"])
        self.assertTrue(self.drive.control(panels.REMOTE)["enabled"])
        time.sleep(3.0)
        before = len(self.sim.requests())
        time.sleep(2.5)
        self.assertEqual(len(self.sim.requests()), before, "no periodic poll without a session")

        self.drive.click(panels.REMOTE)
        frames = self.wait_for_requests(before + 6)[before:]
        self.assertEqual(frames[0].data, texts.REMOTE_CONNECT_01)
        self.assertEqual(data(frames[1:6]), texts.SESSION_START_01)
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))

        # The periodic poll: ReadMeasurements, ReadRefs, ReadPowerStatus.
        frames = self.wait_for_requests(before + 6 + 4 * 3, timeout_s=15)[before + 6:]
        starts = [at for at, f in enumerate(frames) if f.data == texts.READ_MEASUREMENTS_01]
        self.assertEqual(data(frames[:starts[-1]]), texts.PERIODIC_POLL_01 * (len(starts) - 1),
                         "only the three poll requests, in their order")
        polls = [frames[at] for at in starts]
        periods = [b.time_ms - a.time_ms for a, b in zip(polls, polls[1:])]
        print("\nperiodic poll: periods %s ms, median %.0f ms"
              % (", ".join("%.0f" % p for p in periods), statistics.median(periods)))
        self.assertGreaterEqual(len(periods), 3)
        low, high = POLL_PERIOD_BOUNDS_MS
        self.assertTrue(low <= statistics.median(periods) <= high, periods)

    def test_silent_address_is_marked_not_available_and_the_link_stays(self):
        self.open_link_to_com1()
        self.sim.command("silent on")
        self.set_address("01")
        self.assert_waits("text %d %s01%s" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL,
                                               texts.NOT_AVAILABLE), timeout_ms=15000)
        frames = self.sim.requests()
        self.assertEqual(data(frames), [texts.REMOTE_CONNECT_01] * 5, "five attempts")
        time.sleep(1.5)
        self.assertEqual(len(self.sim.requests()), 5, "nothing more is sent")
        self.assertEqual(self.drive.text(panels.CONNECT), texts.DISCONNECT, "the link stays open")
        self.assertTrue(self.drive.control(panels.SELECT_DEVICE)["enabled"])
        self.assertNotEqual(self.pair.terminal_side_openers(), [])

        # The simulator answers again: the same address, tried again, connects.
        self.sim.command("silent off")
        self.set_address("01")
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))


class FastOperatorTest(TerminalCase):
    def test_clicks_faster_than_the_link_serves(self):
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6)
        # Forty presses of "Выбор устройства" queue twenty RemoteConnects,
        # more than the queue holds, each taking the link for a quarter second.
        for _ in range(40):
            self.drive.click(panels.SELECT_DEVICE)
        latency = self.drive.ok("latency 10 3000", timeout=30)
        self.assertEqual(latency["unanswered"], 0, "the window answers while the link is busy")
        print("\nUI round trip with a full queue: median %.2f ms, largest %.2f ms"
              % (latency["median_ms"], latency["max_ms"]))
        self.assertFalse(self.drive.control(panels.ADDRESS_FIELD)["visible"])
        self.assertTrue(self.orb.running())
        # The backlog drains; the session goes on at the same address.
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))
        count = len(self.sim.requests())
        frames = self.wait_for_requests(count + 3, timeout_s=30)
        self.assertIn(texts.READ_MEASUREMENTS_01, data(frames[count:]))
        self.assertEqual(self.drive.text(panels.CONNECT), texts.DISCONNECT)


class TooLongLineLogPathTest(TerminalCase):
    """A line log path longer than Windows allows is refused, never cut."""

    orb_args = ("/log", "Z:{dir}/" + "l" * 260 + ".log")

    def test_a_line_log_path_too_long_is_refused_with_a_status_text(self):
        self.assertEqual(self.drive.status(), texts.LINE_LOG_PATH_TOO_LONG)
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6)
        written = [name for name in os.listdir(self.dir) if name.startswith("lll")]
        self.assertEqual(written, [], "no log under a cut name")


class LineLogTest(TerminalCase):
    """The diagnostic line log named on the command line: the link's events
    and every attempt with its frame, its reply and its outcome."""

    # Wine's drive Z: is the root of the host's file system.
    orb_args = ("/log", "Z:{dir}/line.log")

    def log_lines(self):
        with open(os.path.join(self.dir, "line.log"), encoding="ascii") as log:
            return [line.rstrip("\n").split(" ", 2)[2] for line in log]

    def test_the_log_records_the_link_the_attempts_and_the_session(self):
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6)
        self.sim.command("exception-next 2")
        wait_until(lambda: any(" exception " in line for line in self.log_lines()), 10)
        self.drive.click(panels.CONNECT)
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT))
        lines = self.log_lines()
        replies = [f.hex() for f in self.sim.frames(["out"])]
        self.assertEqual(lines[0], "link opened COM1 (generation 1)")
        self.assertEqual(lines[1], "attempt RemoteConnect frame %s reply %s answered"
                         % (texts.REMOTE_CONNECT_01.hex(" ").upper(), replies[0]))
        self.assertEqual(lines[2], "session opened")
        self.assertTrue(lines[3].startswith("attempt ReadMeasurements frame %s reply "
                                            % texts.READ_MEASUREMENTS_01.hex(" ").upper()))
        self.assertIn("exception 02", "\n".join(lines))
        # After the release only the attempt it cut short may follow, discarded.
        released = lines.index("link released (generation 1)")
        for line in lines[released + 1:]:
            self.assertTrue(line.startswith("attempt ") and line.endswith(" discarded"), line)

    def test_a_write_of_a_session_ended_during_its_wait_is_not_tried_again(self):
        """The controller echoes the mode 1.5 s late; the operator ends the
        session while the terminal waits for the echo. Nothing of that
        write goes out after the end, in the log or on the line."""
        self.start_session()
        self.assert_waits("enabled %d 1" % panels.PA_MODE_BUTTON, timeout_ms=8000)
        self.sim.command("delay-function 6 1500")
        count = len(self.sim.requests())
        self.drive.click(panels.QA_MODE_BUTTON)
        wait_until(lambda: any(f.data[1] == 0x06 for f in self.sim.requests()[count:]), 10)
        self.drive.click(panels.REMOTE)  # "Внешнее управление", during the wait
        self.assert_waits("enabled %d 0" % panels.PA_MODE_BUTTON)
        wait_until(lambda: "session ended by the operator" in self.log_lines(), 10)
        time.sleep(4.0)  # longer than the delayed echo and four more attempts
        writes = [f for f in self.sim.requests()[count:] if f.data[1] == 0x06]
        self.assertEqual(len(writes), 1, "the mode written once")
        lines = self.log_lines()
        attempts = [line for line in lines if line.startswith("attempt WriteRegime ")]
        self.assertEqual(len(attempts), 1, attempts)
        self.assertTrue(attempts[0].endswith(" discarded"), attempts[0])
        self.assertEqual(self.drive.text(panels.CONNECT), texts.DISCONNECT)
