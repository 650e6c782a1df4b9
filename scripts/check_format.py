#!/usr/bin/env python3
"""Checks that every C++ source of the tree is formatted as .clang-format says.

  check_format.py [ROOT]      lists the files clang-format would change; exit 1 if any
  check_format.py --fix [ROOT] formats them in place

The files are those git tracks (or, outside a checkout, every .cpp and .h
below src, tests, tools, bench and fuzz)."""

import os
import shutil
import subprocess
import sys

FOLDERS = ("src", "tests", "tools", "bench", "fuzz")
ENDINGS = (".cpp", ".h")


def sources(root):
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "--", *FOLDERS],
                                capture_output=True, text=True, check=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError):
        listed = [os.path.relpath(os.path.join(folder, name), root)
                  for top in FOLDERS
                  for folder, _, names in os.walk(os.path.join(root, top)) for name in names]
    return sorted(p for p in listed if p.endswith(ENDINGS) and os.path.isfile(os.path.join(root, p)))


def unformatted(root, paths, tool):
    found = []
    for start in range(0, len(paths), 100):
        batch = paths[start:start + 100]
        result = subprocess.run([tool, "--dry-run", "--Werror", *batch], cwd=root,
                                capture_output=True, text=True)
        if result.returncode != 0:
            for path in batch:
                one = subprocess.run([tool, "--dry-run", "--Werror", path], cwd=root,
                                     capture_output=True, text=True)
                if one.returncode != 0:
                    found.append(path)
    return found


def main(argv):
    fix = "--fix" in argv
    rest = [a for a in argv if a != "--fix"]
    root = os.path.abspath(rest[0] if rest else os.path.join(os.path.dirname(__file__), ".."))
    tool = shutil.which("clang-format")
    if tool is None:
        print("clang-format is not installed (scripts/install-deps.sh installs it)")
        return 1
    paths = sources(root)
    if fix:
        for start in range(0, len(paths), 100):
            subprocess.run([tool, "-i", *paths[start:start + 100]], cwd=root, check=True)
        return 0
    found = unformatted(root, paths, tool)
    for path in found:
        print("not formatted: %s (scripts/check_format.py --fix)" % path)
    print("%d of %d sources formatted" % (len(paths) - len(found), len(paths)))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
