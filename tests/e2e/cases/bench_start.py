"""Start-up under Wine, side by side with the bare Win32 program of the tree
(bench/win32/cpu_reference.cpp), both measured the same way from outside:
the time from starting `wine PROGRAM` to its main window being mapped on the
X display, and the resident memory of its process (VmRSS, and its peak
VmHWM) a few seconds later, over an empty record folder. Alternates the two
programs; the first start of each warms the prefix and is not counted. Then
the terminal alone over a folder whose journal of today holds a full ring of
events, which the start reads back.
Prints figures; asserts nothing."""

import json
import os
import statistics
import subprocess
import time

from harness import texts
from harness.rig import SETTINGS_KEY
from harness.processes import Child, wait_until
from harness.terminal_case import TerminalCase

from cases.bench_cpu import pid_of, reference_exe

RUNS = int(os.environ.get("ORB_START_RUNS", "7"))
JOURNAL_EVENTS = 10000  # the journal's ring
SETTLE_S = 3.0
REFERENCE_TITLE = "CPU reference"


def viewable(env, title):
    """True once a window named `title` is mapped on the display."""
    result = subprocess.run(["xwininfo", "-name", title], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    return result.returncode == 0 and b"IsViewable" in result.stdout


def memory_kib(pid):
    """VmRSS and VmHWM of a Linux process, in KiB."""
    figures = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                figures[key] = int(value.split()[0])
    return figures.get("VmRSS", 0), figures.get("VmHWM", 0)


class StartBenchmark(TerminalCase):
    start_terminal = False

    def prepare_settings(self):
        # An empty record folder of the case's own: no journal of earlier
        # runs today is read back at the start.
        self.use_folder("records")

    def use_folder(self, name):
        folder = os.path.join(self.dir, name)
        os.makedirs(folder, exist_ok=True)
        self.prefix.reg_add(SETTINGS_KEY, "RecordFolder", "REG_SZ",
                            "Z:" + folder.replace("/", "\\"))
        return folder

    def write_full_day(self, folder):
        """Today's journal with a full ring of events (JOURNAL_EVENTS), in
        the file's own format, for the start to read back."""
        now = time.localtime()
        offset = time.strftime("%z", now)
        stamp = time.strftime("%Y-%m-%dT%H:%M:%S", now) + offset[:3] + ":" + offset[3:]
        header = "\ufeffВремя / Time,Вид / Kind,Событие / Event,Запись сеанса / Session record"
        lines = [header]
        for n in range(JOURNAL_EVENTS):
            lines.append('%s,link,"Канал открыт: COM%d, 9600 бод",orb-20270101-120000.csv'
                         % (stamp, 1 + n % 2))
        path = os.path.join(folder, time.strftime("orb-journal-%Y%m%d.csv", now))
        with open(path, "w", encoding="utf-8", newline="") as journal:
            journal.write("\r\n".join(lines) + "\r\n")

    def start_and_measure(self, argv, exe_name, title, log_name):
        """Seconds to the mapped window and (VmRSS, VmHWM) after SETTLE_S;
        gives the child, still running."""
        started = time.monotonic()
        child = Child(exe_name, self.prefix.command("wine", *argv), env=self.env,
                      log_path=os.path.join(self.dir, log_name))
        self.addCleanup(child.stop)
        shown = wait_until(lambda: viewable(self.env, title), 30, step=0.005)
        elapsed = time.monotonic() - started
        self.assertTrue(shown, "no window %r of %s" % (title, exe_name))
        time.sleep(SETTLE_S)
        pid = wait_until(lambda: pid_of(self.prefix.path, exe_name), 10)
        self.assertIsNotNone(pid, "no process of %s" % exe_name)
        memory = memory_kib(pid)
        # The last start's mappings stay in the case's folder, for a look at
        # where the memory is.
        with open("/proc/%d/smaps" % pid) as smaps, \
                open(os.path.join(self.dir, exe_name + ".smaps"), "w") as kept:
            kept.write(smaps.read())
        return elapsed, memory, child

    def run_reference(self):
        exe = reference_exe(self.rig.programs.orb)
        self.assertTrue(os.path.exists(exe), "build cpu_reference.exe first: %s" % exe)
        elapsed, memory, child = self.start_and_measure(
            [exe], "cpu_reference.exe", REFERENCE_TITLE, "cpu_reference.log")
        child.stop()
        wait_until(lambda: pid_of(self.prefix.path, "cpu_reference.exe") is None, 10)
        return elapsed, memory

    def run_orb(self):
        elapsed, memory, child = self.start_and_measure(
            [self.rig.programs.orb], "orb.exe", texts.WINDOW_TITLE, "orb.log")
        self.orb = child
        self.drive.find()
        self.close_orb()
        wait_until(lambda: pid_of(self.prefix.path, "orb.exe") is None, 10)
        return elapsed, memory

    def test_start_to_the_main_window_and_resident_memory(self):
        self.run_reference()
        self.run_orb()
        figures = {"reference": [], "orb": [], "full day": []}
        for _ in range(RUNS):
            figures["reference"].append(self.run_reference())
            figures["orb"].append(self.run_orb())
        self.write_full_day(self.use_folder("full-day"))
        self.run_orb()
        for _ in range(RUNS):
            figures["full day"].append(self.run_orb())

        print("\nStart-up under Wine, %d starts each (after one not counted):" % RUNS)
        print("%-26s %10s %10s %10s %12s %12s" % ("", "median s", "least s", "most s",
                                                 "VmRSS KiB", "VmHWM KiB"))
        table = []
        for name, label in (("reference", "bare Win32 program"), ("orb", "orb.exe"),
                            ("full day", "orb.exe, today's journal full")):
            times = [elapsed for elapsed, _ in figures[name]]
            rss = statistics.median(memory[0] for _, memory in figures[name])
            hwm = statistics.median(memory[1] for _, memory in figures[name])
            print("%-26s %10.3f %10.3f %10.3f %12d %12d" % (
                label, statistics.median(times), min(times), max(times), rss, hwm))
            table.append({"program": label, "median_s": statistics.median(times),
                          "least_s": min(times), "most_s": max(times),
                          "vmrss_kib": rss, "vmhwm_kib": hwm})
        path = os.environ.get("ORB_START_OUT")
        if path:
            with open(path, "w") as out:
                json.dump({"runs": RUNS, "rows": table}, out, indent=1)
