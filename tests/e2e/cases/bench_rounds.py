"""What a round costs beyond the modem's own time: a round of regsim's fleet
of 10 answering sites, and for each site the time from the call's
connection (the data channel taken) to the hang-up's start (the link
released), against the wire's own time for the session start's reads (from
the connection to the last read's reply, the poll loop's pacing included).
Figures from the terminal's line log; prints them, asserts nothing."""

import datetime
import os
import re

from cases.test_rounds import RoundCase, START, IDLE

TEN = [("Объект %d" % k, str(200 + k), "%02d" % k, "answers") for k in range(1, 11)]
STAMP = re.compile(r"^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) (.*)$")


def moment(text):
    return datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S.%f").timestamp()


def per_site(line_log):
    """(connected, last read answered, released) of each call, in order."""
    calls, current = [], None
    with open(line_log, encoding="utf-8", errors="replace") as log:
        for line in log:
            found = STAMP.match(line.rstrip("\n"))
            if not found:
                continue
            at, text = moment(found.group(1)), found.group(2)
            if text.startswith("link opened modem data channel"):
                current = {"connected": at, "read": None}
            elif current and text.startswith("attempt ReadFilterSettings") and "answered" in text:
                current["read"] = at
            elif current and text.startswith("link released"):
                current["released"] = at
                calls.append(current)
                current = None
    return calls


class RoundCostBenchmark(RoundCase):
    def modem_sites(self):
        return TEN

    def test_a_round_of_ten_costs_the_modems_time(self):
        self.open_round_window()
        started = datetime.datetime.now().timestamp()
        self.drive.round_click(START)
        self.wait_for_status(lambda status: status == IDLE, 600)
        took = datetime.datetime.now().timestamp() - started
        calls = per_site(os.path.join(self.dir, "line.log"))
        print("\n| site | CONNECT to hang-up start, s | wire's own time, s | overhead, s |")
        print("|---|---|---|---|")
        overheads = []
        for k, call in enumerate(calls, 1):
            whole = call["released"] - call["connected"]
            wire = (call["read"] or call["released"]) - call["connected"]
            overheads.append(whole - wire)
            print("| %d | %.3f | %.3f | %.3f |" % (k, whole, wire, whole - wire))
        if overheads:
            print("[ figure ] round of %d sites: %.1f s; overhead per site beyond the reads: "
                  "mean %.3f s, largest %.3f s" % (len(calls), took,
                                                   sum(overheads) / len(overheads), max(overheads)))
