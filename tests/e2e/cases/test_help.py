"""The operator's help: F1 opens the program's own help window at its
contents, the contents and the jumps in the text lead to their pages, and a
second F1 brings the same window to the front instead of opening another."""

import os
import re
import time

from harness import panels, texts
from harness.sources import ROOT
from harness.terminal_case import TerminalCase

HELP_SOURCE = os.path.join(ROOT, "docs", "help", "help.txt")
HELP_TIMEOUT_S = 10.0


def page_titles():
    """The page titles of the help's source, in order."""
    with open(HELP_SOURCE, encoding="utf-8") as source:
        return [m.group(1).strip() for m in re.finditer(r"^= (.*)\{[^{}]+\}\s*$", source.read(),
                                                         re.M)]


class HelpWindowTest(TerminalCase):
    def help_until(self, holds, what):
        deadline = time.monotonic() + HELP_TIMEOUT_S
        while True:
            state = self.drive.ok("help")
            if holds(state):
                return state
            if time.monotonic() > deadline:
                self.fail("waited %.0f s for %s, the help window shows %r"
                          % (HELP_TIMEOUT_S, what, state))
            time.sleep(0.1)

    def open_help(self):
        self.assertFalse(self.drive.ok("help")["open"])
        self.drive.ok("f1 %d" % panels.CONNECT)
        return self.help_until(lambda s: s["open"] and s["text"], "the help window")

    def showing(self, page):
        return lambda s: s["selected"] == page and s["text"].startswith(self.titles[page])

    def setUp(self):
        super().setUp()
        self.titles = page_titles()

    def test_f1_opens_the_help_at_its_contents_and_its_jumps_lead_to_their_pages(self):
        state = self.open_help()
        self.assertEqual(state["count"], 1)
        self.assertEqual(state["title"], texts.HELP_WINDOW_TITLE)
        self.assertTrue(state["foreground"], "the help window is in front")
        self.assertEqual(state["contents"], self.titles)
        # At the contents: the contents page lists every other page.
        self.assertEqual(state["selected"], 0)
        self.assertTrue(state["text"].startswith(self.titles[0]), state["text"][:80])
        for title in self.titles[1:]:
            self.assertIn(title, state["text"])

        # A click on an entry of the contents shows its page.
        self.drive.ok("help-entry 4")
        self.help_until(self.showing(4), "page 4 from the contents")
        # A jump in the text of the contents page shows its page too.
        self.drive.ok("help-entry 0")
        self.help_until(self.showing(0), "the contents again")
        self.drive.ok("help-jump %s" % self.titles[2])
        state = self.help_until(self.showing(2), "page 2 from its jump")
        self.assertEqual(state["count"], 1)
