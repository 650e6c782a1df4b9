"""CPU time of the terminal under Wine in its three states, side by side with
a bare Win32 program of the same shape (bench/win32/cpu_reference.cpp: a
50 ms window timer and one thread sleeping 50 ms), all in one run. Counts
the program's process and the Wine server of the prefix, in milliseconds of
CPU per second. Prints figures; asserts nothing."""

import os
import time

from harness import panels, texts
from harness.processes import Child, wait_until
from harness.terminal_case import TerminalCase

SETTLE_S = 3.0
MEASURE_S = float(os.environ.get("ORB_CPU_SECONDS", "20"))
GOAL = 1.5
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


def cpu_seconds(pid, task=None):
    path = "/proc/%d/stat" % pid if task is None else "/proc/%d/task/%d/stat" % (pid, task)
    try:
        with open(path) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:  # a thread that has ended
        return 0.0
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def tasks_of(pid):
    try:
        return sorted(int(task) for task in os.listdir("/proc/%d/task" % pid))
    except OSError:
        return []


def measure(pids, threads_of=None):
    """Milliseconds of CPU per second of each pid over MEASURE_S; with
    threads_of, also of each thread of that pid, in the order of their ids
    (the process's first thread is its interface thread)."""
    tasks = tasks_of(threads_of) if threads_of else []
    before = [cpu_seconds(pid) for pid in pids]
    tasks_before = [cpu_seconds(threads_of, task) for task in tasks]
    started = time.monotonic()
    time.sleep(MEASURE_S)
    elapsed = time.monotonic() - started
    totals = [(cpu_seconds(pid) - b) * 1000 / elapsed for pid, b in zip(pids, before)]
    if threads_of:
        per_thread = [(cpu_seconds(threads_of, task) - b) * 1000 / elapsed
                      for task, b in zip(tasks, tasks_before)]
        print("\n  threads of %d, ms per s by thread id: %s" % (threads_of, ", ".join(
            "%d: %.1f" % (task, cpu) for task, cpu in zip(tasks, per_thread) if cpu > 0)))
    return totals


class CpuBenchmark(TerminalCase):
    start_terminal = False

    def program_and_server(self, exe_name):
        pid = wait_until(lambda: pid_of(self.prefix.path, exe_name), 20)
        server = wait_until(lambda: wineserver_pid(self.prefix.path), 20)
        self.assertIsNotNone(pid, "no process of %s" % exe_name)
        self.assertIsNotNone(server, "no Wine server")
        return pid, server

    def test_cpu_of_the_three_states_against_the_reference(self):
        rows = []
        exe = reference_exe(self.rig.programs.orb)
        self.assertTrue(os.path.exists(exe), "build cpu_reference.exe first: %s" % exe)
        reference = Child("cpu_reference", self.prefix.command("wine", exe), env=self.prefix.env,
                          log_path=os.path.join(self.dir, "cpu_reference.log"))
        self.addCleanup(reference.stop)
        pids = self.program_and_server("cpu_reference.exe")
        time.sleep(SETTLE_S)
        rows.append(("reference (timer + sleeping thread)", measure(pids, pids[0])))
        reference.stop()
        time.sleep(SETTLE_S)

        self.orb = self.start_orb()
        self.drive.find()
        pids = self.program_and_server("orb.exe")
        time.sleep(SETTLE_S)
        rows.append(("orb.exe, no link", measure(pids, pids[0])))

        self.open_link_to_com1()
        time.sleep(SETTLE_S)
        rows.append(("orb.exe, link open, no session", measure(pids, pids[0])))

        self.set_address("01")
        self.wait_for_requests(6 + 3, timeout_s=15)
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))
        before = len(self.sim.requests())
        rows.append(("orb.exe, session, periodic poll", measure(pids, pids[0])))
        served = len(self.sim.requests()) - before

        base = sum(rows[0][1])
        print("\nCPU under Wine, %.0f s per state, in ms of CPU per second:" % MEASURE_S)
        print("%-38s %9s %11s %7s %9s" % ("", "program", "wineserver", "sum", "ratio"))
        for name, (program, server) in rows:
            total = program + server
            print("%-38s %9.1f %11.1f %7.1f %8.2fx" % (name, program, server, total,
                                                      total / base if base else 0))
        print("goal: each state within %.1fx of the reference; requests served while "
              "polling: %d" % (GOAL, served))
