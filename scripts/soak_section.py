#!/usr/bin/env python3
"""Puts the samples of a soak run into BENCHMARKS.md: a section
"## Soak, N minutes" (replaced when one of that length is there already)
with the run's summary and its samples. scripts/benchmarks.py keeps these
sections when it writes the file anew.

  soak_section.py --soak build/host/e2e-soak/cases/<case>/soak.json --out BENCHMARKS.md"""

import argparse
import datetime
import json
import os
import re

HEADING = "## Soak, %g minutes"


def section(summary, when):
    minutes = summary["minutes"]
    lines = [
        HEADING % minutes,
        "",
        "`scripts/soak.sh %g` on %s: %d replies (%d corrupted), %d link drops (every %g min), "
        "%d operator actions (%d steps taken, %d outcomes awaited, slowest %.1f s, missed: %s). "
        "The terminal's resources, sampled from outside every %g min:"
        % (minutes, when, summary["replies"], summary["corrupted"], summary["drops"],
           summary.get("drop_every_s", 0) / 60, summary["actions"], summary["steps_taken"],
           summary.get("outcomes", 0), summary.get("slowest_outcome_s", 0),
           ", ".join(summary.get("outcomes_missed", [])) or "none",
           summary.get("sample_every_s", 0) / 60),
        "",
        "| minute | handles | working set, KiB | private, KiB | threads | requests |",
        "|---|---|---|---|---|---|",
    ]
    for s in summary["samples"]:
        lines.append("| %.2f | %d | %d | %d | %d | %d |" % (
            s["minute"], s["handles"], s["working_set_kib"], s["private_kib"], s["threads"],
            s["requests"]))
    return "\n".join(lines) + "\n"


def soak_sections(text):
    """The soak sections of a BENCHMARKS.md text, each whole, in order."""
    return re.findall(r"^## Soak, .*?(?=^## |\Z)", text, re.M | re.S)


def replace_section(text, new):
    heading = new.splitlines()[0]
    kept = [s for s in soak_sections(text) if s.splitlines()[0] != heading]
    rest = re.sub(r"^## Soak, .*?(?=^## |\Z)", "", text, flags=re.M | re.S).rstrip("\n")
    return (rest + "\n\n" if rest else "") + "\n".join(sorted(kept + [new], key=_minutes))


def _minutes(part):
    found = re.match(r"## Soak, ([\d.]+) minutes", part)
    return float(found.group(1)) if found else 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--soak", required=True)
    parser.add_argument("--out", required=True)
    arguments = parser.parse_args()
    with open(arguments.soak) as source:
        summary = json.load(source)
    text = ""
    if os.path.exists(arguments.out):
        with open(arguments.out) as current:
            text = current.read()
    when = datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M UTC")
    with open(arguments.out, "w") as out:
        out.write(replace_section(text, section(summary, when)))
    print("soak samples of %g minutes in %s" % (summary["minutes"], arguments.out))


if __name__ == "__main__":
    main()
