"""The link lost in the middle of a session: the simulator stops answering,
or the line itself disappears. Either way the terminal keeps working and,
after five failed attempts of a request, releases the link and returns to
the no-link panels."""

import time

from harness import panels, texts
from harness.terminal_case import TerminalCase

# Five attempts of a 41-byte read that never comes: 5 x (50 + 200 + 4300) ms.
TEARDOWN_TIMEOUT_MS = 40000


class LinkLossTest(TerminalCase):
    def start_polled_session(self):
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6 + 3, timeout_s=15)  # the first periodic poll
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))

    def assert_torn_down(self):
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT),
                          timeout_ms=TEARDOWN_TIMEOUT_MS)
        self.assert_waits("focus %d" % panels.CONNECT)
        state = self.drive.dump()
        for index, control in enumerate(state["controls"]):
            with self.subTest(control=index):
                self.assertEqual(control["visible"], index not in panels.HIDDEN_WITHOUT_LINK)
                if index != panels.NUMBER_FIELD:  # disabled with COM1 chosen, and hidden
                    self.assertEqual(control["enabled"],
                                     index not in panels.DISABLED_WITHOUT_LINK)
        self.assertEqual(state["controls"][panels.ADDRESS_LABEL]["text"],
                         texts.ADDRESS_LABEL + "01", "the label keeps its last text")
        self.assertEqual(self.pair.terminal_side_openers() if self.pair.running() else [], [],
                         "the port is released")

    def test_simulator_stops_answering(self):
        self.start_polled_session()
        self.sim.command("silent on")
        written = len(self.sim.requests())
        self.assert_torn_down()
        frames = self.sim.requests()[written:]
        self.assertEqual(len(frames), 5, "five attempts of the request that failed: %r" % frames)
        self.assertEqual(len({f.data for f in frames}), 1, frames)
        time.sleep(2.5)
        self.assertEqual(len(self.sim.requests()), written + 5, "nothing is written after it")
        self.assertEqual(self.drive.status(), "", "the status bar keeps its text")

    def test_line_disappears(self):
        self.start_polled_session()
        self.pair.close()  # socat ends: both ptys are gone
        # The window keeps answering while the poll thread fails its attempts.
        # On the overlapped port a read of the hung-up pty fails at once, so
        # the five attempts may be over (torn down) within these 3 s.
        started = time.monotonic()
        latency = self.drive.ok("latency 20 3000", timeout=30)
        self.assertEqual(latency["unanswered"], 0)
        self.assert_torn_down()
        print("line gone: torn down within %.1f s" % (time.monotonic() - started))
        self.assertTrue(self.orb.running())
        # The operator can start over: the device panel opens again.
        self.drive.click(panels.CONNECT)
        self.assert_waits("visible %d 1" % panels.OK)


class PendingReadTest(TerminalCase):
    """The operator acts while the poll thread waits for a reply that does
    not come: a release ends that read at once, so the port is free for the
    next "Ok" and the window closes without waiting for the read's time-out."""

    def start_read_that_stays_pending(self):
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6)
        self.sim.command("silent on")
        written = len(self.sim.requests())
        # The next request goes out; 200 ms later its read starts and waits
        # up to 4.3 s for the 41 bytes of the measurements.
        self.wait_for_requests(written + 1, timeout_s=10)
        time.sleep(0.5)

    def test_ok_during_a_pending_read_opens_the_port_at_once(self):
        self.start_read_that_stays_pending()
        self.drive.click(panels.CONNECT)  # "Разорвать соединение"
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT))
        self.drive.click(panels.CONNECT)  # the device selection again
        self.drive.select(panels.DEVICE_LIST, panels.COM1)
        started = time.monotonic()
        self.drive.click(panels.OK)
        print("\"Ok\" during a pending read: the click took %.0f ms"
              % ((time.monotonic() - started) * 1000))
        self.assertEqual(self.drive.status(), texts.LINK_OPENED)
        # The new link carries the next session.
        self.sim.command("silent off")
        written = len(self.sim.requests())
        self.set_address("01")
        frames = self.wait_for_requests(written + 1)
        self.assertEqual(frames[written].data, texts.REMOTE_CONNECT_01)
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))

    def test_closing_the_window_during_a_pending_read_ends_the_program(self):
        self.start_read_that_stays_pending()
        started = time.monotonic()
        self.close_orb()
        print("closing the window during a pending read: ended after %.0f ms"
              % ((time.monotonic() - started) * 1000))
