#!/usr/bin/env python3
"""Checks the include graph of src/ against the layers of the program.

Each layer may include only itself and the layers listed for it; no
platform header of Windows may appear outside src/win32. Prints every
offending include and exits 1 when there is one."""

import os
import re
import sys

ALLOWED = {
    "link": {"link"},
    "screen": {"screen"},
    "help": {"help"},
    "panels": {"panels", "link", "screen"},
    "records": {"records", "link", "screen"},
    "journal": {"journal", "records", "panels", "link", "screen"},
    "connection": {"connection", "link", "panels", "screen"},
    "app": {"app", "connection", "journal", "link", "panels", "records", "screen"},
    "posix": {"posix", "link"},
    "win32": {"win32", "app", "connection", "help", "journal", "link", "panels", "records", "screen"},
}
WINDOWS_HEADERS = re.compile(
    r"^(windows|winbase|windef|winuser|wingdi|winreg|winnt|commctrl|commdlg|shellapi|tapi|"
    r"richedit|mmsystem|objbase|shlobj|psapi|tlhelp32|winsock2?|ws2tcpip|process)\.h$", re.I)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def violations(src_root):
    for layer in sorted(os.listdir(src_root)):
        folder = os.path.join(src_root, layer)
        if not os.path.isdir(folder):
            continue
        if layer not in ALLOWED:
            yield "%s: a folder that is no known layer" % layer
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as source:
                text = source.read()
            for kind, target in INCLUDE.findall(text):
                where = "src/%s/%s" % (layer, name)
                if kind == '"':
                    top = target.split("/", 1)[0] if "/" in target else None
                    if top is None:
                        yield '%s: "%s" names no layer' % (where, target)
                    elif top not in ALLOWED[layer]:
                        yield '%s: includes "%s" (%s may use %s)' % (
                            where, target, layer, ", ".join(sorted(ALLOWED[layer])))
                elif layer != "win32" and WINDOWS_HEADERS.match(os.path.basename(target)):
                    yield "%s: includes <%s> outside src/win32" % (where, target)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = list(violations(os.path.join(root, "src")))
    for line in found:
        print(line)
    print("layers: %d offending include(s)" % len(found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
