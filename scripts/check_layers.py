#!/usr/bin/env python3
"""Checks the include graph of the tree against the layers of the program.

  check_layers.py [ROOT]

Every .h and .cpp file under src/, tools/, fuzz/, bench/ and tests/, in
subfolders too, belongs to an area with its own rule:

- src/LAYER: only itself and the layers listed for it; never test, tool,
  benchmark or fuzz code.
- tools/TOOL: its own folder and the link layer only.
- fuzz/: its own folder, the core layers, the test fakes and the tools.
- bench/: the core layers, the POSIX port and the test fakes; its Win32
  programs (bench/win32/, *_win32.cpp) the Win32 shell too.
- tests/fakes/: the core layers, the POSIX port and the fakes.
- tests/: anything of src but the Win32 shell, the fakes, the tables of the
  unit tests, the fault matrix and the tools; its Win32 programs
  (tests/e2e/driver/, tests/win32/) the Win32 shell too.

A quoted include names its root folder first ("link/frame_codec.h"); a bare
name ("sim_rig.h") must be a file beside the including one, and is allowed
outside src only. No include climbs with "..". Windows' own headers appear
only in src/win32 and the Win32 programs of bench and tests. Prints every
offending include and exits 1 when there is one."""

import os
import re
import sys

# The ground floor, calendar and files, includes nothing else of the
# program; every layer above the link may use it.
GROUND = {"calendar", "files"}
SRC_RULES = {
    "calendar": {"calendar"},
    "files": {"files"},
    "link": {"link", "calendar"},
    "screen": {"screen"},
    "help": {"help"},
    "panels": {"panels", "link", "screen"} | GROUND,
    "records": {"records", "link", "screen"} | GROUND,
    "journal": {"journal", "records", "panels", "link", "screen"} | GROUND,
    "alarms": {"alarms", "journal", "records", "panels", "link", "screen"} | GROUND,
    "report": {"report", "alarms", "journal", "records", "panels", "link", "screen"} | GROUND,
    "connection": {"connection", "link", "panels", "screen"} | GROUND,
    "hayes": {"hayes", "connection", "link"} | GROUND,
    "rounds": {"rounds", "records", "connection", "link", "screen"} | GROUND,
    "app": {"app", "alarms", "report", "rounds", "connection", "hayes", "journal", "link",
            "panels", "records", "screen"} | GROUND,
    "posix": {"posix", "link"} | GROUND,
    "win32": {"win32", "app", "alarms", "report", "rounds", "connection", "hayes", "help", "journal", "link",
              "panels", "records", "screen"} | GROUND,
}
CORE = {"link", "screen", "help", "panels", "records", "journal", "alarms", "report", "connection",
        "hayes", "rounds", "app"} | GROUND
# Include roots outside src: the test fakes and unit-test tables, the fault
# matrix (tests/), the simulator (tools/).
TEST_AND_TOOL_ROOTS = {"fakes", "unit", "matrix", "regsim"}

WINDOWS_HEADERS = re.compile(
    r"^(windows|winbase|windef|winuser|wingdi|winreg|winnt|winternl|commctrl|commdlg|shellapi|"
    r"tapi|richedit|mmsystem|objbase|shlobj|psapi|tlhelp32|winsock2?|ws2tcpip|process)\.h$", re.I)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


class Area:
    """What the files of one area may include."""

    def __init__(self, name, roots, bare=True, windows=False):
        self.name = name
        self.roots = roots
        self.bare = bare
        self.windows = windows


def area_of(path):
    """The area of a file, by its path relative to the tree's root; None for
    a file of src/ outside the layers."""
    parts = path.split("/")
    top = parts[0]
    if top == "src":
        if len(parts) < 3 or parts[1] not in SRC_RULES:
            return None
        layer = parts[1]
        return Area(layer, SRC_RULES[layer], bare=False, windows=layer == "win32")
    if top == "tools":
        tool = parts[1] if len(parts) > 2 else "tools"
        return Area("tools/" + tool, {tool, "link"})
    if top == "fuzz":
        return Area("fuzz", CORE | {"fakes", "regsim"})
    if top == "bench":
        win32 = parts[1] == "win32" or path.endswith("_win32.cpp")
        roots = CORE | {"posix", "fakes"} | ({"win32"} if win32 else set())
        return Area("bench", roots, windows=win32)
    if top == "tests":
        if parts[1] == "fakes":
            return Area("tests/fakes", CORE | {"posix", "fakes"})
        win32 = parts[1] == "win32" or parts[1:3] == ["e2e", "driver"]
        roots = CORE | {"posix"} | TEST_AND_TOOL_ROOTS | ({"win32"} if win32 else set())
        return Area("tests", roots, windows=win32)
    return None


def offences(relative, text, folder):
    area = area_of(relative)
    if area is None:
        yield "%s: a file outside the layers of src" % relative
        return
    for kind, target in INCLUDE.findall(text):
        if kind == "<":
            if not area.windows and WINDOWS_HEADERS.match(os.path.basename(target)):
                yield "%s: includes <%s> outside the Win32 sources" % (relative, target)
            continue
        if ".." in target.split("/"):
            yield '%s: "%s" climbs out with ..' % (relative, target)
        elif "/" not in target:
            if not area.bare:
                yield '%s: "%s" names no layer' % (relative, target)
            elif not os.path.isfile(os.path.join(folder, target)):
                yield '%s: "%s" is no file beside it' % (relative, target)
        else:
            top = target.split("/", 1)[0]
            if top in area.roots:
                continue
            if relative.startswith("src/") and top in TEST_AND_TOOL_ROOTS:
                yield '%s: includes "%s": test or tool code in the program' % (relative, target)
            else:
                yield '%s: includes "%s" (%s may use %s)' % (
                    relative, target, area.name, ", ".join(sorted(area.roots)))


def violations(root):
    for top in ("src", "tools", "fuzz", "bench", "tests"):
        base = os.path.join(root, top)
        if top == "src" and os.path.isdir(base):
            for name in sorted(os.listdir(base)):
                if os.path.isdir(os.path.join(base, name)) and name not in SRC_RULES:
                    yield "%s: a folder that is no known layer" % name
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            relative_folder = os.path.relpath(folder, root).replace(os.sep, "/")
            layer = relative_folder.split("/")[1] if "/" in relative_folder else None
            if top == "src" and layer is not None and layer not in SRC_RULES:
                continue  # reported as a folder above
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                with open(os.path.join(folder, name), encoding="utf-8") as source:
                    text = source.read()
                yield from offences(relative_folder + "/" + name, text, folder)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = list(violations(root))
    for line in found:
        print(line)
    print("layers: %d offending include(s)" % len(found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
