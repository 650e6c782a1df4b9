"""The figures of BENCHMARKS.md that need the real program under Wine, taken
side by side in one run: the CPU of orb.exe and of the Wine server (and of
Wine's other processes of the prefix) per second with no link, with a link
and no session, and while the periodic poll runs; the interface round trip
while polling; and from the simulator's frame log the pacing of the requests
and the period of the periodic poll. Prints them and, with ORB_BENCH_OUT set,
writes them there as JSON. Asserts nothing beyond the run itself working."""

import json
import os
import statistics
import time

from harness import panels, texts
from harness.terminal_case import TerminalCase

CPU_WINDOW_S = 20
LATENCY_INTERVAL_MS = 10
LATENCY_MS = 20000
# The poll loop's own pauses between two requests served back to back:
# before the write and before the read (a queued request wakes the thread at
# once). On a pty the bytes take no line time, so these are the whole
# nominal pace.
BEFORE_WRITE_MS, BEFORE_READ_MS = 50, 200
NOMINAL_MS = BEFORE_WRITE_MS + BEFORE_READ_MS
POLL_REQUESTS = (bytes(texts.READ_MEASUREMENTS_01), bytes(texts.READ_REFS_01),
                 bytes(texts.READ_POWER_STATUS_01))


def prefix_processes(prefix_path):
    """pid -> name of every process running in the Wine prefix."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as environ:
                if ("WINEPREFIX=%s" % prefix_path).encode() not in environ.read().split(b"\0"):
                    continue
            with open("/proc/%s/comm" % entry) as comm:
                found[int(entry)] = comm.read().strip()
        except OSError:
            continue
    return found


def cpu_ticks(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime
    except (OSError, IndexError, ValueError):
        return None


def group(name):
    if name.startswith("orb.exe"):
        return "orb.exe"
    if name.startswith("wineserver"):
        return "wineserver"
    if name.startswith("orbdrive"):
        return None  # the driver is ours, not the program's
    return "other Wine"


def cpu_per_second(prefix_path, seconds):
    """CPU in ms per second of wall time, by group of processes."""
    hertz = os.sysconf("SC_CLK_TCK")
    processes = prefix_processes(prefix_path)
    before = {pid: cpu_ticks(pid) for pid in processes}
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    used = {}
    for pid, name in processes.items():
        key = group(name)
        after = cpu_ticks(pid)
        if key is None or after is None or before[pid] is None:
            continue
        used[key] = used.get(key, 0.0) + (after - before[pid]) * 1000.0 / hertz / elapsed
    return {key: round(value, 1) for key, value in sorted(used.items())}


def percentile(values, percent):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, len(ordered) * percent // 100)]


class FiguresBenchmark(TerminalCase):
    def test_figures(self):
        figures = {}
        prefix = self.prefix.path
        time.sleep(3)  # the window's start settles
        figures["cpu_no_link"] = cpu_per_second(prefix, CPU_WINDOW_S)

        self.open_link_to_com1()
        figures["cpu_link_no_session"] = cpu_per_second(prefix, CPU_WINDOW_S)

        self.set_address("01")
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL),
                          timeout_ms=15000)
        time.sleep(3)
        figures["cpu_polling"] = cpu_per_second(prefix, CPU_WINDOW_S)

        latency = self.drive.ok("latency %d %d" % (LATENCY_INTERVAL_MS, LATENCY_MS),
                                timeout=LATENCY_MS / 1000 + 60)
        figures["round_trip_while_polling_ms"] = {
            "samples": latency["samples"], "median": latency["median_ms"],
            "p99": latency["p99_ms"], "max": latency["max_ms"],
            "unanswered": latency["unanswered"]}

        figures.update(self.wire_figures())
        print("\nfigures: %s" % json.dumps(figures, indent=1, ensure_ascii=False))
        out = os.environ.get("ORB_BENCH_OUT")
        if out:
            with open(out, "w") as target:
                json.dump(figures, target, indent=1, ensure_ascii=False)

    def wire_figures(self):
        """Pacing and poll period from the frame log of the polling session."""
        requests = self.sim.frames(["in"])
        replies = self.sim.frames(["out"])
        # Pacing: the time from one poll request to the next one of the same
        # burst, against the loop's own pauses.
        ratios = []
        for first, second in zip(requests, requests[1:]):
            if bytes(first.data) not in POLL_REQUESTS or bytes(second.data) not in POLL_REQUESTS:
                continue
            if bytes(second.data) == bytes(texts.READ_MEASUREMENTS_01):
                continue  # the next burst: the timer's pace, not the loop's
            ratios.append((second.time_ms - first.time_ms) / NOMINAL_MS)
        polls = [f.time_ms for f in requests if bytes(f.data) == bytes(texts.READ_MEASUREMENTS_01)]
        periods = [b - a for a, b in zip(polls, polls[1:])][1:]  # the first follows the session start
        mean = statistics.mean(periods) if periods else 0.0
        jitter = [abs(p - mean) for p in periods]
        # The controller's answer time as the log sees it (request in to reply out).
        answers = []
        for request in requests:
            later = [r for r in replies if r.time_ms >= request.time_ms]
            if later:
                answers.append(later[0].time_ms - request.time_ms)
        return {
            "pacing_ratio": {"pairs": len(ratios),
                             "mean": round(statistics.mean(ratios), 3) if ratios else None,
                             "min": round(min(ratios), 3) if ratios else None,
                             "max": round(max(ratios), 3) if ratios else None},
            "poll_period_ms": {"periods": len(periods), "mean": round(mean, 1),
                               "p99_jitter": round(percentile(jitter, 99), 1) if jitter else None,
                               "max_jitter": round(max(jitter), 1) if jitter else None},
            "simulator_answer_ms": {"median": round(statistics.median(answers), 2)
                                    if answers else None},
        }
