"""Closing the main window from each state the operator may leave it in:
nothing open, the "Установка выполнена." box up, a read pending on a silent
line, the trend and help windows open. Each close is timed from the close
request to the end of the process and printed; the bound asserted is only
the suite's sanity bound against a hang."""

import time

from harness import panels, texts
from harness.terminal_case import TerminalCase


def wait_until(holds, timeout_s, what):
    deadline = time.monotonic() + timeout_s
    while not holds():
        if time.monotonic() > deadline:
            raise AssertionError("waited %.0f s for %s" % (timeout_s, what))
        time.sleep(0.1)


class ClosingTest(TerminalCase):
    def start_polled_session(self):
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6)
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))

    def timed_close(self, state):
        started = time.monotonic()
        self.close_orb()
        elapsed_ms = (time.monotonic() - started) * 1000
        print("close figure: %s: the process ended %.0f ms after the close" % (state, elapsed_ms))
        return elapsed_ms

    def test_closing_with_nothing_open(self):
        self.timed_close("nothing open")

    def test_closing_with_the_parameters_written_box_up_ends_the_box(self):
        self.start_polled_session()
        self.drive.click(panels.PARAMETERS)
        self.assert_waits("visible %d 1" % panels.SET_BUTTON)
        time.sleep(1.0)  # the filter settings' reply fills their fields
        self.drive.click(panels.SET_BUTTON)
        self.assert_waits("msgbox", timeout_ms=10000)
        self.assertEqual(self.drive.ok("msgbox").get("text"), "Установка выполнена.")
        self.timed_close("the \"Установка выполнена.\" box up")

    def test_closing_during_a_pending_read(self):
        self.start_polled_session()
        self.sim.command("silent on")
        written = len(self.sim.requests())
        # The next request goes out and its read waits for a reply that
        # never comes.
        self.wait_for_requests(written + 1, timeout_s=10)
        time.sleep(0.5)
        self.timed_close("a read pending on a silent line")

    def test_closing_with_the_trends_and_the_help_open(self):
        self.start_polled_session()
        self.assertTrue(self.drive.press("F2")["open"])
        self.drive.ok("f1 %d" % panels.CONNECT)
        wait_until(lambda: self.drive.ok("help")["open"], 10, "the help window")
        self.timed_close("the trends and the help open")
