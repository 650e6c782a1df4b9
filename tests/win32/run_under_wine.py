#!/usr/bin/env python3
"""Runs one Win32 console check program under Wine in a prefix of its own
and passes on its output and exit code.

  run_under_wine.py --prefix DIR PROGRAM.EXE [ARGUMENTS...]

The prefix is created on first use (wineboot) and kept between runs."""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from harness.wine_prefix import WinePrefix  # noqa: E402

RUN_LIMIT_S = 180


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("program")
    parser.add_argument("arguments", nargs="*")
    options = parser.parse_args()
    prefix = WinePrefix(os.path.abspath(options.prefix), os.environ.get("DISPLAY", ""))
    prefix.ensure_created()
    try:
        completed = subprocess.run(prefix.command("wine", options.program, *options.arguments),
                                   env=prefix.env, stdin=subprocess.DEVNULL, timeout=RUN_LIMIT_S)
    except subprocess.TimeoutExpired:
        print("%s did not end within %d s" % (options.program, RUN_LIMIT_S))
        return 1
    finally:
        prefix.stop_server()
    return completed.returncode


if __name__ == "__main__":
    sys.exit(main())
