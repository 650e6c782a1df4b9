#!/usr/bin/env python3
"""The release zip: built twice by scripts/release.sh in two build folders,
the two zips are the same byte for byte; its listing is exactly what an
operator gets; orb.exe in it has no link time in its header, carries the
version of the file VERSION in its version resource and the manifest that
declares it DPI-aware (per monitor v2, with the older systems' fallback).

  check_release.py WORK_DIR"""

import os
import re
import struct
import subprocess
import sys
import zipfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def build(folder):
    subprocess.run([os.path.join(ROOT, "scripts", "release.sh"), folder], check=True,
                   stdout=subprocess.DEVNULL)


def pe_timestamp(exe):
    header = struct.unpack_from("<I", exe, 0x3C)[0]
    assert exe[header:header + 4] == b"PE\0\0", "no PE header"
    return struct.unpack_from("<I", exe, header + 8)[0]


def version_value(exe, key):
    """A string value of the version resource (UTF-16), or None."""
    marker = key.encode("utf-16-le") + b"\0\0"
    at = exe.find(marker)
    if at < 0:
        return None
    at += len(marker)
    at += (-at) % 4  # the value starts on a 32-bit boundary
    end = exe.find(b"\0\0", at)
    while (end - at) % 2:
        end = exe.find(b"\0\0", end + 1)
    return exe[at:end].decode("utf-16-le")


def pe_sections(exe, header):
    """(virtual address, size, file offset) of each section."""
    count = struct.unpack_from("<H", exe, header + 6)[0]
    optional_size = struct.unpack_from("<H", exe, header + 20)[0]
    table = header + 24 + optional_size
    for i in range(count):
        virtual_size, rva, raw_size, raw = struct.unpack_from("<IIII", exe, table + 40 * i + 8)
        yield rva, max(virtual_size, raw_size), raw


def pe_resource(exe, type_id, name_id):
    """The data of the resource of numeric type and name (first language), or None."""
    header = struct.unpack_from("<I", exe, 0x3C)[0]
    magic = struct.unpack_from("<H", exe, header + 24)[0]
    directories = header + 24 + (112 if magic == 0x20B else 96)
    root_rva = struct.unpack_from("<I", exe, directories + 2 * 8)[0]  # the resource directory
    spans = list(pe_sections(exe, header))

    def offset(rva):
        for start, size, raw in spans:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("address %#x lies in no section" % rva)

    def entries(at):
        named, numbered = struct.unpack_from("<HH", exe, at + 12)
        for i in range(named + numbered):
            yield struct.unpack_from("<II", exe, at + 16 + 8 * i)

    def subdirectory(at, ident):
        for entry, target in entries(at):
            if entry == ident and target & 0x80000000:
                return base + (target & 0x7FFFFFFF)
        return None

    if root_rva == 0:
        return None
    base = offset(root_rva)
    names = subdirectory(base, type_id)
    languages = subdirectory(names, name_id) if names is not None else None
    if languages is None:
        return None
    first = next(entries(languages), None)
    if first is None or first[1] & 0x80000000:
        return None
    rva, size = struct.unpack_from("<II", exe, base + first[1])
    return exe[offset(rva):offset(rva) + size]


RT_MANIFEST = 24
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1


def manifest_problems(exe):
    manifest = pe_resource(exe, RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID)
    if manifest is None:
        return ["orb.exe has no manifest (RT_MANIFEST 1)"]
    text = manifest.decode("utf-8", "replace")
    problems = []
    if not re.search(r"<dpiAwareness[^>]*>\s*PerMonitorV2\b", text):
        problems.append("the manifest does not declare dpiAwareness PerMonitorV2")
    if not re.search(r"<dpiAware[^>]*>\s*true/pm\s*<", text):
        problems.append("the manifest lacks the fallback dpiAware true/pm")
    return problems


def main():
    work = os.path.abspath(sys.argv[1])
    with open(os.path.join(ROOT, "VERSION")) as source:
        version = source.readline().strip()
    name = "orb-%s-win64.zip" % version
    zips = []
    for folder in ("release-a", "release-b"):
        build(os.path.join(work, folder))
        with open(os.path.join(work, folder, name), "rb") as made:
            zips.append(made.read())
    problems = []
    if zips[0] != zips[1]:
        problems.append("two builds of the same commit give different zips")

    top = "orb-%s-win64/" % version
    expected = [top + entry for entry in ("orb.exe", "INSTALL-RU.txt", "licenses/GPL-3.txt",
                                          "licenses/gcc.txt", "licenses/mingw-w64.txt")]
    with zipfile.ZipFile(os.path.join(work, "release-a", name)) as archive:
        listing = archive.namelist()
        exe = archive.read(top + "orb.exe") if top + "orb.exe" in listing else b""
        note_name = top + "INSTALL-RU.txt"
        note = archive.read(note_name).decode("utf-8-sig") if note_name in listing else ""
    if listing != expected:
        problems.append("listing %r, expected %r" % (listing, expected))
    if exe:
        if pe_timestamp(exe) != 0:
            problems.append("orb.exe carries a link time: %#x" % pe_timestamp(exe))
        for key in ("FileVersion", "ProductVersion"):
            if version_value(exe, key) != version:
                problems.append("%s is %r, VERSION says %r" % (key, version_value(exe, key), version))
        if "ORB_HELP".encode("utf-16-le") not in exe:  # resource names are UTF-16
            problems.append("orb.exe has no help resource")
        problems.extend(manifest_problems(exe))
    if version not in note or "\r\n" not in note:
        problems.append("the note lacks the version or Windows line ends")

    for problem in problems:
        print("release: " + problem, file=sys.stderr)
    if problems:
        return 1
    print("release: %s, %d bytes, orb.exe %d bytes; the same from two builds"
          % (name, len(zips[0]), len(exe)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
