#!/usr/bin/env python3
"""Runs groups of end-to-end cases: orb.exe under Wine on a virtual display,
COM1 joined to the regulator simulator, driven by orbdrive.exe.

  run_e2e.py --orb ORB.EXE --driver ORBDRIVE.EXE --regsim REGSIM --work DIR GROUP...

A GROUP is a module of cases/ without its "test_" (startup, session, ...) or
a benchmark (bench_latency), optionally followed by ".Class" or ".Class.case". One rig (display, prefix)
serves all groups of one run; DIR keeps the prefix between runs and each
case's logs, and the screenshot and control state of a failed case."""

import argparse
import os
import signal
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from harness import config  # noqa: E402
from harness.processes import Child  # noqa: E402


def interrupted(signum, frame):
    raise KeyboardInterrupt("signal %d" % signum)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    config.add_program_arguments(parser)
    parser.add_argument("groups", nargs="+")
    return parser.parse_args()


def module_name(group):
    """"session" -> cases.test_session; "bench_latency" stays a benchmark."""
    if not group.startswith(("test_", "bench_")):
        group = "test_" + group
    return "cases." + group


def main():
    arguments = parse_arguments()
    config.configure(config.Programs(arguments.orb, arguments.driver, arguments.regsim),
                     arguments.work)
    loader = unittest.TestLoader()
    suite = unittest.TestSuite()
    for group in arguments.groups:
        suite.addTests(loader.loadTestsFromName(module_name(group)))
    # A time-out (SIGTERM) ends the run like Ctrl-C: nothing is left running.
    signal.signal(signal.SIGTERM, interrupted)
    try:
        result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    finally:
        Child.stop_all()
        config.close()
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
