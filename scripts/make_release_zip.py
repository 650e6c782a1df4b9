#!/usr/bin/env python3
"""Packs the release: orb.exe, the installation note in Russian and the
licence texts of the runtime libraries that orb.exe carries, into
orb-<version>-win64.zip, byte for byte the same for the same inputs.

  make_release_zip.py --version V --exe orb.exe --note INSTALL-RU.txt
                      --licence NAME=PATH ... --out DIR [--time EPOCH]

Entries are in a fixed order, all dated --time (the commit's time), with
fixed attributes; the note gets Windows line ends and a UTF-8 mark so that
Notepad shows it right."""

import argparse
import os
import sys
import time
import zipfile


def entry(name, stamp):
    info = zipfile.ZipInfo(name, date_time=stamp)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 0  # MS-DOS attributes, as Windows' own zips have
    info.external_attr = 0x20  # archive
    return info


def windows_text(text):
    return "\ufeff" + text.replace("\r\n", "\n").replace("\n", "\r\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--version", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--note", required=True)
    parser.add_argument("--licence", action="append", default=[], metavar="NAME=PATH")
    parser.add_argument("--out", required=True)
    parser.add_argument("--time", type=int, default=315532800, help="entry time, seconds since 1970")
    arguments = parser.parse_args()

    # Zip times have no zone and start in 1980.
    stamp = time.gmtime(max(arguments.time, 315532800))[:6]
    top = "orb-%s-win64/" % arguments.version
    with open(arguments.exe, "rb") as exe:
        files = [(top + "orb.exe", exe.read())]
    with open(arguments.note, encoding="utf-8") as note:
        text = note.read().replace("@VERSION@", arguments.version)
    files.append((top + "INSTALL-RU.txt", windows_text(text).encode("utf-8")))
    for licence in sorted(arguments.licence):
        name, path = licence.split("=", 1)
        with open(path, encoding="utf-8") as source:
            files.append((top + "licenses/" + name, windows_text(source.read()).encode("utf-8")))

    os.makedirs(arguments.out, exist_ok=True)
    zip_path = os.path.join(arguments.out, "orb-%s-win64.zip" % arguments.version)
    partial = zip_path + ".part"
    with zipfile.ZipFile(partial, "w") as archive:
        for name, data in files:
            archive.writestr(entry(name, stamp), data, compresslevel=9)
    os.replace(partial, zip_path)
    print(zip_path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
