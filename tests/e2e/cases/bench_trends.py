"""What the trends cost: the repaint of an 8-hour trend (trendpaint.exe, the
window's own code over a full ring), and the CPU time the open trend window
adds while the terminal polls the simulator, against the same session with
the window closed, in one run. Prints figures; asserts nothing."""

import os
import time

from harness import panels, texts
from harness.terminal_case import TerminalCase

MEASURE_S = 30.0
REPAINTS = 100


def process_ids(word):
    """Linux processes whose command line holds `word`."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % name, "rb") as cmdline:
                argv = cmdline.read().split(b"\0")
        except OSError:
            continue
        if any(word.encode() in arg for arg in argv[:1]):
            found.append(int(name))
    return found


def cpu_seconds(pids):
    """User and system CPU time of each process so far, in seconds, by pid."""
    ticks = os.sysconf("SC_CLK_TCK")
    times = {}
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        times[pid] = (int(fields[11]) + int(fields[12])) / ticks  # utime, stime
    return times


class TrendCostBenchmark(TerminalCase):
    simulator_args = ()  # the plant moves: the lines change with every reply

    def test_repaint_of_an_8_hour_trend(self):
        exe = os.path.join(os.path.dirname(self.rig.programs.orb), "trendpaint.exe")
        result = self.prefix.run("wine", exe, str(REPAINTS), timeout=300, check=False)
        print("\n" + result.stdout.decode("cp1251", "replace").replace("\r", ""))

    def measure(self, pids):
        start_cpu = {name: cpu_seconds(group) for name, group in pids.items()}
        start = time.monotonic()
        time.sleep(MEASURE_S)
        elapsed = time.monotonic() - start
        usage = {}
        for name, group in pids.items():
            end_cpu = cpu_seconds(group)
            # Only processes that ran through the whole interval count.
            spent = sum(end_cpu[pid] - start_cpu[name][pid]
                        for pid in end_cpu if pid in start_cpu[name])
            usage[name] = spent / elapsed * 100
        return usage

    def test_cpu_the_trend_window_adds_while_polling(self):
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6 + 3, timeout_s=15)
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))
        orb = [p for p in process_ids("orb.exe") if not process_ids("orbdrive.exe").count(p)]
        # The persistent server of the rig's prefix (`wineserver -p`).
        pids = {"orb.exe": orb, "wineserver": process_ids("wineserver"),
                "Xvfb": [self.rig.display._server.pid]}
        closed = self.measure(pids)
        self.drive.press("F2")
        time.sleep(2.0)
        opened = self.measure(pids)
        print("\nCPU while polling, %.0f s each, %% of one core:" % MEASURE_S)
        for name in pids:
            print("  %-11s trends closed %6.2f %%   open %6.2f %%   added %+6.2f %%"
                  % (name, closed[name], opened[name], opened[name] - closed[name]))
        total_closed = sum(closed.values())
        total_open = sum(opened.values())
        print("  %-11s trends closed %6.2f %%   open %6.2f %%   added %+6.2f %%"
              % ("together", total_closed, total_open, total_open - total_closed))
