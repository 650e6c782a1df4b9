"""A second copy of the terminal does not run beside the first: it brings
the first one's window to the front and ends."""

from harness import panels, texts
from harness.terminal_case import TerminalCase

SECOND_COPY_TIMEOUT_S = 15


class SecondCopyTest(TerminalCase):
    def test_second_copy_brings_the_first_forward_and_ends(self):
        self.open_link_to_com1()
        self.drive.ok("minimize")
        self.assert_waits("windows 1")
        self.assertTrue(self.drive.ok("windows")["minimized"])

        second = self.start_orb()
        self.assertEqual(second.wait(SECOND_COPY_TIMEOUT_S), 0, "the second copy ends")
        windows = self.drive.ok("windows")
        self.assertEqual(windows["count"], 1)
        self.assertFalse(windows["minimized"], "the first window is restored")
        self.assertTrue(windows["foreground"], "and in front")
        # The first copy goes on undisturbed, its link still open.
        self.assertTrue(self.orb.running())
        self.assertEqual(self.drive.text(panels.CONNECT), texts.DISCONNECT)
        self.assertEqual(self.drive.status(), texts.LINK_OPENED)
