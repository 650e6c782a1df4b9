"""The live view: the simulator's values, mode, failure, mains and valves as
the terminal shows them during a session, and the colours of the valve
labels, the indicators and the address label, read from the screen."""

import collections
import time

from harness import panels, texts
from harness.processes import wait_until
from harness.terminal_case import TerminalCase

FACE_GREY = (212, 208, 200)
RED = (255, 0, 0)
GREEN = (0, 255, 0)
DARK_GREEN = (0, 128, 0)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
BLUE = (0, 0, 255)

POLL_PERIOD_S = 2.05
MODE_BUTTONS = range(panels.FIRST_MODE_BUTTON, panels.LAST_MODE_BUTTON + 1)  # noqa: F821
CHANGE_BUTTONS = (panels.PA_CHANGE_BUTTON, panels.QA_CHANGE_BUTTON, panels.QM_CHANGE_BUTTON)
STEP_BUTTONS = (panels.STEP_UP_BUTTON, panels.STEP_DOWN_BUTTON)


class LiveCase(TerminalCase):
    # The plant stands still: the values are the ones the case sets.
    simulator_args = ("--no-noise", "--no-plant")

    def colours(self, index):
        """How many pixels of each colour the client area of control
        `index` shows."""
        return collections.Counter(self.rig.display.pixels(*self.drive.rect(index)))

    def fill(self, index):
        """The colour that covers most of the control: its fill."""
        return self.colours(index).most_common(1)[0][0]

    def wait_for_fill(self, index, colour, timeout_s=3 * POLL_PERIOD_S):
        seen = []

        def shows():
            seen.append(self.fill(index))
            return seen[-1] == colour
        self.assertTrue(wait_until(shows, timeout_s),
                        "control %d: fill %r, saw %r" % (index, colour, seen[-3:]))

    def fills_over(self, index, seconds):
        """The fills control `index` shows, sampled for `seconds`."""
        seen = []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            seen.append(self.fill(index))
            time.sleep(0.25)
        return seen

    def set_values(self, **values):
        for name, value in values.items():
            self.sim.command("set %s %s" % (name, value))

    def wait_text(self, index, text, timeout_ms=8000):
        self.assert_waits("text %d %s" % (index, text), timeout_ms)


class LiveValuesTest(LiveCase):
    def test_a_session_shows_the_simulators_values_and_mode(self):
        self.set_values(p1=12.34, p2=5.5, tg=-5, q=123.5, svrl_calc=300, svrl_act=298,
                        battery=9.75, mode=3)
        self.start_session()
        self.wait_text(panels.P1_DISPLAY, "12.34")
        shown = {index: self.drive.text(index) for index in (
            panels.P2_DISPLAY, panels.TEMPERATURE_DISPLAY, panels.FLOW_DISPLAY,
            panels.CALCULATED_SVRL, panels.ACTUAL_SVRL, panels.BATTERY_DISPLAY,
            panels.MESSAGE_LINE)}
        self.assertEqual(shown, {panels.P2_DISPLAY: "05.50", panels.TEMPERATURE_DISPLAY: "-5.0",
                                 panels.FLOW_DISPLAY: "0123.5", panels.CALCULATED_SVRL: "300",
                                 panels.ACTUAL_SVRL: "298", panels.BATTERY_DISPLAY: "09.75",
                                 panels.MESSAGE_LINE: texts.MODE_PRESSURE})
        self.assertTrue(self.drive.control(panels.PA_MODE_BUTTON)["pushed"])

        # Flow below zero, then the values a broken sensor or line may give.
        self.set_values(q=-0.5, tg=0.5)
        self.wait_text(panels.FLOW_DISPLAY, texts.FLOW_ERROR)
        self.assertEqual(self.drive.text(panels.TEMPERATURE_DISPLAY), "+ 00.5")

    def test_nan_and_the_largest_float_are_shown_whole(self):
        self.start_session()
        self.wait_text(panels.P1_DISPLAY, "12.00")
        self.set_values(p1="nan", p2="3.4028235e38", battery="-inf")
        self.assert_waits("text-not %d 12.00" % panels.P1_DISPLAY, 8000)
        time.sleep(POLL_PERIOD_S)  # one more reply: every value of the same reply
        nan_text = self.drive.text(panels.P1_DISPLAY)
        print("\nNaN shows as %r" % nan_text)
        self.assertIn("nan", nan_text.lower())
        self.assertEqual(self.drive.text(panels.P2_DISPLAY),
                         "340282346638528859811704183484516925440.00")
        self.assertIn("inf", self.drive.text(panels.BATTERY_DISPLAY).lower())
        # The poll goes on and the window answers.
        before = len(self.sim.requests())
        self.wait_for_requests(before + 3)
        self.assertEqual(self.drive.text(panels.P2_DISPLAY),
                         "340282346638528859811704183484516925440.00")


class LiveModeTest(LiveCase):
    def test_the_mode_moves_the_pushed_button_and_the_offered_controls(self):
        self.start_session()
        cases = [
            # mode, message line, pushed button, valves offered, steps offered
            (1, texts.MODE_MANUAL, panels.MANUAL_MODE_BUTTON, True, False),
            (2, texts.MODE_STEP_FORMAT.replace("%u", "35").replace("%%", "%"),
             panels.STEP_MODE_BUTTON, False, True),
            (3, texts.MODE_PRESSURE, panels.PA_MODE_BUTTON, False, False),
        ]
        self.set_values(step_pct=35)
        for mode, message, pushed, valves, steps in cases:
            self.sim.command("set mode %d" % mode)
            self.wait_text(panels.MESSAGE_LINE, message)
            state = self.drive.dump()["controls"]
            self.assertEqual([b for b in MODE_BUTTONS if state[b]["pushed"]], [pushed],
                             "mode %d" % mode)
            enabled = {i for i in range(panels.PA_CHANGE_BUTTON, panels.LAST_MODE_BUTTON + 1)
                       if state[i]["enabled"]}
            expected = set(CHANGE_BUTTONS) | set(MODE_BUTTONS)
            if valves:
                expected |= set(panels.VALVE_LABELS)
            if steps:
                expected |= set(STEP_BUTTONS)
            self.assertEqual(sorted(enabled), sorted(expected), "mode %d" % mode)


class LiveIndicatorsTest(LiveCase):
    def test_no_session_shows_every_valve_and_indicator_face_grey(self):
        for index in list(panels.VALVE_LABELS) + [panels.FAILURE_INDICATOR,
                                                   panels.MAINS_INDICATOR]:
            self.assertEqual(self.fill(index), FACE_GREY, "control %d" % index)
        label = self.colours(panels.ADDRESS_LABEL)
        self.assertEqual(label.most_common(1)[0][0], FACE_GREY)
        self.assertIn(BLACK, label)
        self.assertNotIn(BLUE, label)
        self.assertEqual(self.fill(panels.MESSAGE_LINE), FACE_GREY)
        self.assertIn(BLUE, self.colours(panels.MESSAGE_LINE))

        # The number field takes input with the platform's own colours.
        self.drive.click(panels.CONNECT)
        self.assert_waits("visible %d 1" % panels.NUMBER_FIELD)
        self.assertTrue(self.drive.control(panels.NUMBER_FIELD)["enabled"])
        default = self.fill(panels.NUMBER_FIELD)
        print("\nthe platform's entry field fill: %r" % (default,))
        self.assertNotEqual(default, FACE_GREY)

    def test_valves_show_green_and_red_by_bit_and_grey_again_without_a_link(self):
        self.set_values(valves=0x81)
        self.start_session()
        self.wait_for_fill(panels.FIRST_VALVE_LABEL + 7, GREEN)
        fills = [self.fill(index) for index in panels.VALVE_LABELS]
        self.assertEqual(fills, [GREEN] + [RED] * 6 + [GREEN])
        self.set_values(valves=0x7E)
        self.wait_for_fill(panels.FIRST_VALVE_LABEL, RED)
        fills = [self.fill(index) for index in panels.VALVE_LABELS]
        self.assertEqual(fills, [RED] + [GREEN] * 6 + [RED])

        self.drive.click(panels.CONNECT)  # closes the link
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT))
        fills = [self.fill(index) for index in panels.VALVE_LABELS]
        self.assertEqual(fills, [FACE_GREY] * 8)

    def test_a_failure_blinks_red_and_white_with_a_tone_per_reply(self):
        self.start_session()
        self.wait_for_fill(panels.FAILURE_INDICATOR, WHITE)
        tones_before = self.drive.tones()
        self.sim.command("set failure 5")
        seen = self.fills_over(panels.FAILURE_INDICATOR, 4 * POLL_PERIOD_S)
        self.assertEqual(set(seen), {RED, WHITE}, seen)
        changes = sum(1 for a, b in zip(seen, seen[1:]) if a != b)
        self.assertGreaterEqual(changes, 2, seen)
        # The mode is shown with every reply, so its text replaces the failure's.
        self.assertEqual(self.drive.text(panels.MESSAGE_LINE), texts.MODE_PRESSURE)
        requested, sounded = self.drive.tones()
        print("\ntones asked for %d, sounded %d" % (requested - tones_before[0],
                                                   sounded - tones_before[1]))
        self.assertGreaterEqual(requested - tones_before[0], 3)
        self.assertGreaterEqual(sounded - tones_before[1], 1)

        # A mode the display does not show leaves the failure text in place.
        self.sim.command("set mode 7")
        self.wait_text(panels.MESSAGE_LINE, texts.FAILURE_FORMAT.replace("%u", "5"))
        # No failure: white, and no more tones.
        self.sim.command("set failure 0")
        self.wait_for_fill(panels.FAILURE_INDICATOR, WHITE)
        requested = self.drive.tones()[0]
        time.sleep(2 * POLL_PERIOD_S)
        self.assertEqual(self.drive.tones()[0], requested)
        self.assertEqual(set(self.fills_over(panels.FAILURE_INDICATOR, POLL_PERIOD_S)), {WHITE})

    def test_mains_lost_blinks_white_and_dark_green(self):
        self.start_session()
        self.wait_for_fill(panels.MAINS_INDICATOR, DARK_GREEN)
        self.sim.command("set mains 1")
        seen = self.fills_over(panels.MAINS_INDICATOR, 4 * POLL_PERIOD_S)
        self.assertEqual(set(seen), {WHITE, DARK_GREEN}, seen)
        self.sim.command("set mains 0")
        self.wait_for_fill(panels.MAINS_INDICATOR, DARK_GREEN)
        self.assertEqual(set(self.fills_over(panels.MAINS_INDICATOR, POLL_PERIOD_S)),
                         {DARK_GREEN})

    def test_the_address_label_is_blue_in_a_session_and_red_without_a_reply(self):
        self.start_session()
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))
        label = self.colours(panels.ADDRESS_LABEL)
        self.assertEqual(label.most_common(1)[0][0], FACE_GREY)
        self.assertIn(BLUE, label)
        self.assertNotIn(RED, label)

        # The address field takes input with the platform's own colours.
        self.drive.click(panels.SELECT_DEVICE)
        self.assert_waits("visible %d 1" % panels.ADDRESS_FIELD)
        self.assertNotEqual(self.fill(panels.ADDRESS_FIELD), FACE_GREY)
        self.drive.click(panels.SELECT_DEVICE)
        self.wait_for_requests(12)  # the session's start once more

        # Without a session (no periodic poll to fail meanwhile), an address
        # that does not answer. The poll's requests still queued when the
        # session ended are discarded first, and with them whatever was
        # queued behind them: the new address is set once that is done.
        self.drive.click(panels.REMOTE)
        time.sleep(POLL_PERIOD_S)
        self.sim.command("silent on")
        self.set_address("01")
        self.assert_waits("text %d %s01%s" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL,
                                               texts.NOT_AVAILABLE), timeout_ms=20000)
        label = self.colours(panels.ADDRESS_LABEL)
        self.assertEqual(label.most_common(1)[0][0], FACE_GREY)
        self.assertIn(RED, label)
        self.assertNotIn(BLUE, label)


class SessionEndColoursTest(LiveCase):
    """Each way the operator or the line ends a session leaves the address
    label black and both indicators face grey at once, read by pixel: the
    last live colours (blue ink, a red failure, a white mains) do not stay."""

    def start_live_session(self):
        self.set_values(failure=5, mains=1)
        self.start_session()
        self.assert_waits("text %d %s01" % (panels.ADDRESS_LABEL, texts.ADDRESS_LABEL))
        self.wait_for_fill(panels.FAILURE_INDICATOR, RED)
        self.wait_for_fill(panels.MAINS_INDICATOR, WHITE)
        self.assertIn(BLUE, self.colours(panels.ADDRESS_LABEL))

    def assert_no_session_colours(self, how):
        label = self.colours(panels.ADDRESS_LABEL)
        self.assertIn(BLACK, label, how)
        self.assertNotIn(BLUE, label, how)
        self.assertIn(texts.ADDRESS_LABEL, self.drive.text(panels.ADDRESS_LABEL), how)
        for index in [panels.FAILURE_INDICATOR, panels.MAINS_INDICATOR] + list(panels.VALVE_LABELS):
            self.assertEqual(self.fill(index), FACE_GREY, "%s: control %d" % (how, index))

    def test_the_remote_button_and_the_disconnect_show_no_session_at_once(self):
        self.start_live_session()
        self.drive.click(panels.REMOTE)  # "Внешнее управление"
        self.assert_waits("enabled %d 0" % panels.PA_MODE_BUTTON)
        self.assert_no_session_colours("the session ended")

        self.drive.click(panels.REMOTE)
        self.wait_for_fill(panels.FAILURE_INDICATOR, RED)
        self.assertIn(BLUE, self.colours(panels.ADDRESS_LABEL))
        self.drive.click(panels.CONNECT)  # "Разорвать соединение"
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT))
        self.assert_no_session_colours("the link closed")

    def test_a_teardown_after_failed_attempts_shows_no_session(self):
        self.start_live_session()
        self.sim.command("silent on")
        self.assert_waits("text %d %s" % (panels.CONNECT, texts.CONNECT), timeout_ms=60000)
        self.assert_no_session_colours("the link torn down")
