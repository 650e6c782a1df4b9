"""How quickly the interface thread answers while the poll thread polls the
simulator: round trips of a no-op message to the main window every 10 ms for
30 s, against the same with no link. Prints figures; asserts nothing."""

from harness import panels, texts
from harness.terminal_case import TerminalCase

INTERVAL_MS = 10
POLLING_MS = 30000
IDLE_MS = 5000


class UiLatencyBenchmark(TerminalCase):
    def measure(self, what, duration_ms):
        figures = self.drive.ok("latency %d %d" % (INTERVAL_MS, duration_ms),
                                timeout=duration_ms / 1000 + 60)
        print("\n%-34s %5d round trips: median %.3f ms, 99%% %.3f ms, largest %.3f ms%s"
              % (what, figures["samples"], figures["median_ms"], figures["p99_ms"],
                 figures["max_ms"],
                 ", %d unanswered" % figures["unanswered"] if figures["unanswered"] else ""))

    def test_ui_round_trip_while_polling(self):
        self.measure("no link", IDLE_MS)
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6 + 3, timeout_s=15)
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))
        before = len(self.sim.requests())
        self.measure("session, periodic poll running", POLLING_MS)
        print("requests served meanwhile: %d" % (len(self.sim.requests()) - before))
