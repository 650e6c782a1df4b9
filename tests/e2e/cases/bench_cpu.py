"""CPU time of the terminal under Wine in its three states, side by side with
a bare Win32 program of the same shape (bench/win32/cpu_reference.cpp: a
50 ms window timer and one thread sleeping 50 ms), all in one run. Counts
the program's process and the Wine server of the prefix, in milliseconds of
CPU per second. Prints figures; asserts nothing."""

import json
import math
import os
import time

from harness import panels, texts
from harness.processes import Child, wait_until
from harness.terminal_case import TerminalCase

SETTLE_S = 3.0
MEASURE_S = float(os.environ.get("ORB_CPU_SECONDS", "20"))
# The goals against the reference: polling, and the two idle states.
POLL_GOAL = 1.3
IDLE_GOAL = 1.1
# The periodic poll's period (41 ticks of 50 ms); the polling state is
# measured over whole periods.
POLL_PERIOD_S = 2.05
TICKS = os.sysconf("SC_CLK_TCK")


def reference_exe(orb_exe):
    """cpu_reference.exe of the same Windows build, or $ORB_CPU_REFERENCE."""
    named = os.environ.get("ORB_CPU_REFERENCE")
    if named:
        return named
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(orb_exe))))
    return os.path.join(build, "bench", "win32", "cpu_reference.exe")


def processes_of_prefix(prefix_path):
    """(pid, command line) of every process whose WINEPREFIX is the prefix."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as environ:
                if ("WINEPREFIX=%s" % prefix_path).encode() not in environ.read().split(b"\0"):
                    continue
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                found.append((int(entry), cmdline.read().replace(b"\0", b" ").decode(
                    "utf-8", "replace")))
        except OSError:
            continue
    return found


def pid_of(prefix_path, exe_name):
    for pid, command in processes_of_prefix(prefix_path):
        if exe_name.lower() in command.lower() and "orbdrive" not in command.lower():
            return pid
    return None


def wineserver_pid(prefix_path):
    for pid, command in processes_of_prefix(prefix_path):
        if "wineserver" in command:
            return pid
    return None


def tasks_of(pid):
    try:
        return sorted(int(task) for task in os.listdir("/proc/%d/task" % pid))
    except OSError:  # the process has ended
        return []


def run_ns(pid, task):
    """Nanoseconds the thread has run (schedstat), or its ticks of user and
    system time where the kernel keeps no schedstat."""
    try:
        with open("/proc/%d/task/%d/schedstat" % (pid, task)) as schedstat:
            return int(schedstat.read().split()[0])
    except (OSError, ValueError, IndexError):
        pass
    try:
        with open("/proc/%d/task/%d/stat" % (pid, task)) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * 10**9 // TICKS
    except OSError:  # a thread that has ended
        return 0


def thread_times(pid):
    return {task: run_ns(pid, task) for task in tasks_of(pid)}


def measure(pids, seconds=None):
    """Milliseconds of CPU per second over `seconds` (MEASURE_S): of each
    pid, and of each thread of the first pid by thread id (a process's first
    thread is its interface thread). A thread that ends meanwhile is lost."""
    before = [thread_times(pid) for pid in pids]
    started = time.monotonic()
    time.sleep(seconds or MEASURE_S)
    elapsed = time.monotonic() - started
    after = [thread_times(pid) for pid in pids]

    def per_s(pid_before, pid_after, task):
        return (pid_after[task] - pid_before.get(task, 0)) / 1e6 / elapsed

    totals = [sum(per_s(b, a, task) for task in a) for b, a in zip(before, after)]
    threads = {task: per_s(before[0], after[0], task) for task in after[0]}
    return totals, threads


def thread_note(threads):
    busy = ["%d: %.2f" % (task, cpu) for task, cpu in sorted(threads.items()) if cpu >= 0.05]
    return ", ".join(busy) or "none above 0.05"


class CpuBenchmark(TerminalCase):
    start_terminal = False

    def program_and_server(self, exe_name):
        pid = wait_until(lambda: pid_of(self.prefix.path, exe_name), 20)
        server = wait_until(lambda: wineserver_pid(self.prefix.path), 20)
        self.assertIsNotNone(pid, "no process of %s" % exe_name)
        self.assertIsNotNone(server, "no Wine server")
        return pid, server

    def run_reference(self, log_name):
        exe = reference_exe(self.rig.programs.orb)
        self.assertTrue(os.path.exists(exe), "build cpu_reference.exe first: %s" % exe)
        reference = Child("cpu_reference", self.prefix.command("wine", exe), env=self.prefix.env,
                          log_path=os.path.join(self.dir, log_name))
        self.addCleanup(reference.stop)
        pids = self.program_and_server("cpu_reference.exe")
        time.sleep(SETTLE_S)
        figures = measure(pids)
        reference.stop()
        wait_until(lambda: pid_of(self.prefix.path, "cpu_reference.exe") is None, 10)
        time.sleep(SETTLE_S)
        return figures

    def test_cpu_of_the_three_states_against_the_reference(self):
        """The reference runs before and after the terminal; the terminal's
        states are compared with the mean of its two runs."""
        rows = []
        reference_before = self.run_reference("cpu_reference_before.log")

        self.orb = self.start_orb()
        self.drive.find()
        pids = self.program_and_server("orb.exe")
        time.sleep(SETTLE_S)
        rows.append(("orb.exe, no link", measure(pids), IDLE_GOAL))

        self.open_link_to_com1()
        time.sleep(SETTLE_S)
        rows.append(("orb.exe, link open, no session", measure(pids), IDLE_GOAL))

        self.set_address("01")
        self.wait_for_requests(6 + 3, timeout_s=15)
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))
        periods = max(1, math.ceil(MEASURE_S / POLL_PERIOD_S))
        before = len(self.sim.requests())
        rows.append(("orb.exe, session, periodic poll",
                     measure(pids, periods * POLL_PERIOD_S), POLL_GOAL))
        served = len(self.sim.requests()) - before
        self.close_orb()
        wait_until(lambda: pid_of(self.prefix.path, "orb.exe") is None, 10)
        time.sleep(SETTLE_S)

        reference_after = self.run_reference("cpu_reference_after.log")
        references = [("reference before", reference_before), ("reference after", reference_after)]
        base = sum(sum(figures[0]) for _, figures in references) / len(references)

        print("\nCPU under Wine, %.0f s per state (polling: %d whole poll periods), "
              "in ms of CPU per second:" % (MEASURE_S, periods))
        print("%-34s %8s %11s %7s %7s %6s" % ("", "program", "wineserver", "sum", "ratio", "goal"))
        for name, ((program, server), _) in references:
            print("%-34s %8.2f %11.2f %7.2f %6.2fx" % (name, program, server, program + server,
                                                       (program + server) / base if base else 0))
        for name, ((program, server), _), goal in rows:
            total = program + server
            print("%-34s %8.2f %11.2f %7.2f %6.2fx %5.1fx" % (
                name, program, server, total, total / base if base else 0, goal))
        print("threads of the program, ms per s by thread id (the first is the interface thread):")
        for name, (_, threads) in references + [(name, figures) for name, figures, _ in rows]:
            print("  %-32s %s" % (name, thread_note(threads)))
        print("requests served while polling: %d" % served)
        self.write_figures(references, rows, base, periods, served)

    @staticmethod
    def write_figures(references, rows, base, periods, served):
        """The table as JSON to $ORB_CPU_OUT, for scripts/benchmarks.py."""
        path = os.environ.get("ORB_CPU_OUT")
        if not path:
            return
        table = []
        for name, ((program, server), _) in references:
            table.append({"state": name, "program": program, "wineserver": server, "goal": None})
        for name, ((program, server), _), goal in rows:
            table.append({"state": name, "program": program, "wineserver": server, "goal": goal})
        for row in table:
            row["ratio"] = (row["program"] + row["wineserver"]) / base if base else 0
        with open(path, "w") as out:
            json.dump({"seconds": MEASURE_S, "poll_periods": periods, "served": served,
                       "rows": table}, out)
