#!/usr/bin/env python3
"""Runs the benchmarks side by side and writes BENCHMARKS.md (see
scripts/benchmarks.sh): the Wine figures of tests/e2e/cases/bench_figures.py,
the host poll thread of bench/poll_bench, the allocations and cross-thread
calls of bench/reply_cost_bench and the checksum of bench/link_bench. The
figures are taken in one run; nothing is asserted."""

import argparse
import datetime
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from soak_section import soak_sections  # noqa: E402


def run(argv, **kwargs):
    result = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            **kwargs)
    if result.returncode != 0:
        sys.stdout.write(result.stdout)
        raise SystemExit("%s failed (%d)" % (argv[0], result.returncode))
    return result.stdout


def e2e_figures(arguments, case, variable):
    """Runs one benchmark case under Wine; its figures come back as JSON
    through the file named by `variable`."""
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        path = out.name
    env = dict(os.environ, **{variable: path})
    run([sys.executable, os.path.join(ROOT, "tests/e2e/run_e2e.py"), "--orb", arguments.orb,
         "--driver", arguments.driver, "--regsim", arguments.regsim, "--work", arguments.work,
         case], env=env)
    with open(path) as figures:
        data = json.load(figures)
    os.unlink(path)
    return data


def trend_figures(arguments):
    """The lines trendpaint.exe prints: the 8-hour repaint, an 8-hour record opened."""
    out = run([sys.executable, os.path.join(ROOT, "tests/e2e/run_e2e.py"), "--orb", arguments.orb,
               "--driver", arguments.driver, "--regsim", arguments.regsim, "--work", arguments.work,
               "bench_trends.TrendCostBenchmark.test_repaint_of_an_8_hour_trend"])
    return [line for line in out.splitlines() if re.match(r"^(repaint|copy|read|open) ", line)]


def wine_figures(arguments):
    return e2e_figures(arguments, "bench_figures", "ORB_BENCH_OUT")


def cpu_figures(arguments):
    return e2e_figures(arguments, "bench_cpu", "ORB_CPU_OUT")


def start_figures(arguments):
    return e2e_figures(arguments, "bench_start", "ORB_START_OUT")


def start_row(row):
    return "| %s | %.3f s | %.3f s | %.3f s | %.1f MiB | %.1f MiB |" % (
        row["program"], row["median_s"], row["least_s"], row["most_s"], row["vmrss_kib"] / 1024,
        row["vmhwm_kib"] / 1024)


def wine_version():
    try:
        return subprocess.run(["wine", "--version"], stdout=subprocess.PIPE, text=True,
                              timeout=30).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        return "unknown"


def crc_rows(text):
    rows = []
    for size, table, bitwise, ratio in re.findall(
            r"FrameCrc over (\d+) bytes: table (\S+) MB/s, bitwise (\S+) MB/s, ratio (\S+)", text):
        rows.append("| %s bytes | %s MB/s | %s MB/s | %s× |" % (size, table, bitwise, ratio))
    return rows


def cpu_row(row):
    goal = "within %.1f×" % row["goal"] if row["goal"] else ""
    return "| %s | %.2f | %.2f | %.2f | %.2f× | %s |" % (
        row["state"], row["program"], row["wineserver"], row["program"] + row["wineserver"],
        row["ratio"], goal)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for option in ("--orb", "--driver", "--regsim", "--work", "--bench", "--out"):
        parser.add_argument(option, required=True)
    arguments = parser.parse_args()

    # One run, one part after another, so that no part disturbs another's figures.
    wine = wine_figures(arguments)
    trends = trend_figures(arguments)
    cpu = cpu_figures(arguments)
    start = start_figures(arguments)
    poll = run([os.path.join(arguments.bench, "poll_bench"), "20"],
               env=dict(os.environ, ORB_REGSIM=arguments.regsim))
    costs = run([os.path.join(arguments.bench, "reply_cost_bench")])
    crc = run([os.path.join(arguments.bench, "link_bench"), "--benchmark_min_time=0.2"])
    report = [line for line in run([os.path.join(arguments.bench, "report_bench")]).splitlines()
              if line.strip()]
    journal = [line for line in run([os.path.join(arguments.bench, "journal_memory_bench")])
               .splitlines() if line.strip()]

    calls = re.findall(r"kind +(\d+): ([\d.]+)", costs)
    allocations = re.findall(r"^(allocations per .*)$", costs, re.M)
    poll_lines = [line for line in poll.splitlines() if line.strip()]
    trip = wine["round_trip_while_polling_ms"]
    pacing = wine["pacing_ratio"]
    period = wine["poll_period_ms"]

    lines = [
        "# Benchmarks",
        "",
        "Written by `scripts/benchmarks.sh` on %s (%d cores, %s). Every figure below "
        "comes from that one run; rerun the command to refresh them. Nothing here is a "
        "pass mark." % (datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M UTC"),
                        os.cpu_count() or 0, wine_version()),
        "",
        "## The terminal under Wine against the simulator",
        "",
        "`orb.exe` on a virtual display, COM1 joined to `regsim` through a socat pty pair "
        "(`tests/e2e/cases/bench_figures.py`).",
        "",
        "| figure | value |",
        "|---|---|",
        "| pacing ratio (request to next request of one poll, over the loop's 50 + 200 ms) "
        "| mean %s, min %s, max %s over %d pairs |" % (pacing["mean"], pacing["min"],
                                                      pacing["max"], pacing["pairs"]),
        "| poll period (ReadMeasurements to ReadMeasurements) | mean %.1f ms over %d periods; "
        "jitter p99 %s ms, max %s ms |" % (period["mean"], period["periods"],
                                           period["p99_jitter"], period["max_jitter"]),
        "| interface round trip while polling (`WM_NULL` every 10 ms) | median %.3f ms, p99 %.3f "
        "ms, max %.3f ms over %d; %d unanswered |" % (trip["median"], trip["p99"], trip["max"],
                                                      trip["samples"], trip["unanswered"]),
        "",
        "CPU in ms per second of wall time (`tests/e2e/cases/bench_cpu.py`, as `scripts/cpu.sh` "
        "prints it): the program's threads and the Wine server of the prefix, %.0f s per state "
        "(polling: %d whole poll periods, %d requests served), side by side with the bare "
        "reference `bench/win32/cpu_reference.cpp` (a 50 ms window timer, one thread sleeping "
        "50 ms), which runs before and after the terminal; the ratio is over the mean of its "
        "two runs:" % (cpu["seconds"], cpu["poll_periods"], cpu["served"]),
        "",
        "| state | program | wineserver | both | ratio | goal |",
        "|---|---|---|---|---|---|",
    ] + [cpu_row(row) for row in cpu["rows"]] + [
        "",
        "## Start-up under Wine",
        "",
        "`tests/e2e/cases/bench_start.py` (`scripts/start.sh`): from starting `wine PROGRAM` to "
        "its main window mapped on the display, and the resident memory of its process 3 s "
        "later (VmRSS, and its peak VmHWM), %d starts each after one not counted, the terminal "
        "alternating with the bare reference `bench/win32/cpu_reference.cpp`; no link, "
        "default settings:" % start["runs"],
        "",
        "| program | median | least | most | VmRSS | VmHWM |",
        "|---|---|---|---|---|---|",
    ] + [start_row(row) for row in start["rows"]] + [
        "",
        "## The event journal's memory",
        "",
        "`bench/journal_memory_bench` on the host: three rings' worth of events through the "
        "journal, what it holds after each ring (the heap in use and the resident set above "
        "the figures before the journal was made):",
        "",
        "```",
    ] + journal + [
        "```",
        "",
        "## The trend window under Wine",
        "",
        "`trendpaint.exe` (`bench/trend_paint_win32.cpp`): the window over a full 8-hour ring, "
        "and a past session of 14,400 rows opened from its record and drawn (the goal is under "
        "200 ms):",
        "",
        "```",
    ] + trends + [
        "```",
        "",
        "## The shift report",
        "",
        "`bench/report_bench` on the host: 24 hours of records (43,200 rows in 24 session "
        "records) and their journal read back, the report built and written (the goal is "
        "within 2 s):",
        "",
        "```",
    ] + report + [
        "```",
        "",
        "## The poll thread on the host",
        "",
        "The real poll thread and POSIX port against `regsim` over a pty (`bench/poll_bench`, 20 s):",
        "",
        "```",
    ] + poll_lines + [
        "```",
        "",
        "## Costs per request and per reply",
        "",
        "`bench/reply_cost_bench`:",
        "",
    ] + ["- %s" % a for a in allocations] + [
        "",
        "Cross-thread calls per reply (the poll thread waiting for the interface thread), by "
        "request kind; a kind whose reply has no handler yet shows 0:",
        "",
        "| kind | " + " | ".join(k for k, _ in calls) + " |",
        "|---|" + "---|" * len(calls),
        "| calls | " + " | ".join(v for _, v in calls) + " |",
        "",
        "## Checksum: table against bitwise",
        "",
        "`bench/link_bench`:",
        "",
        "| frame | table | bitwise | table faster by |",
        "|---|---|---|---|",
    ] + crc_rows(crc) + [""]
    # The soak sections (scripts/soak.sh) and the round's (cases/bench_rounds.py)
    # are measured by their own runs: kept.
    kept = []
    if os.path.exists(arguments.out):
        with open(arguments.out) as current:
            text = current.read()
            kept = re.findall(r"^## Rounds.*?(?=^## |\Z)", text, re.M | re.S) + soak_sections(text)
    with open(arguments.out, "w") as out:
        out.write("\n".join(lines) + "".join("\n" + part for part in kept))
    print("wrote %s" % arguments.out)


if __name__ == "__main__":
    main()
