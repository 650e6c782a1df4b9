"""The entry fields against the simulator: the read-backs of a session start
in the setpoint, parameter and filter fields; the parameters panel opening
on its reply with the simulator's values; extreme values shown whole; and
texts typed and pasted into the PA fields, a flow field and a parameter field,
which never leave a StoredText that breaks the field's mask."""

import re

from harness import panels, texts
from harness.terminal_case import TerminalCase

SETPOINTS_AT_START = {
    35: "06.00", 36: "05.00",                                # PA
    37: "06.50", 38: "04.50", 39: "0150.0",                  # QA
    40: "06.50", 41: "05.00", 42: "04.00", 43: "0200.0",     # QM
}
PARAMETERS_AT_START = {
    100: "00005", 101: "00010", 102: "00030", 103: "00.50", 104: "08.00", 105: "03.00",
    106: "00012.50", 107: "025", 108: "0.50", 109: "16", 110: "10", 111: "064", 112: "128",
    135: "000016", 137: "04", 139: "2", 141: "10",
}

# The masks as the operator meets them, written out here on their own.
PATTERNS = {35: r"\d\d\.\d*", 36: r"\d\d\.\d*", 39: r"\d{4}\.\d+", 100: r"\d{5,}"}


def fits(field, stored):
    """Whether a StoredText is one the operator's input may leave."""
    if not re.fullmatch(PATTERNS[field], stored):
        return False
    if field == 35 or field == 36:
        return len(stored) >= 4
    if field == 100:
        return int(stored) <= 65535
    return True


class SessionReadBackTest(TerminalCase):
    def test_a_session_start_fills_the_fields_and_leaves_the_panel_closed(self):
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6)
        self.assert_waits("text %d %s" % (panels.QM_FLOW_FIELD, SETPOINTS_AT_START[43]))
        for field, text in sorted(SETPOINTS_AT_START.items()):
            self.assertEqual(self.drive.text(field), text, "field %d" % field)
        # The read of the session start fills the panel's fields; the panel
        # stays closed until the operator asks for it.
        self.assert_waits("text %d %s" % (panels.FILTER_FACTOR_FIELD, PARAMETERS_AT_START[135]))
        for field, text in sorted(PARAMETERS_AT_START.items()):
            self.assertEqual(self.drive.text(field), text, "field %d" % field)
        self.assertEqual(self.drive.text(panels.FILTER_BUTTON), texts.FILTER_SWITCH_OFF,
                         "the filter is on: the next press switches it off")
        for index in list(range(panels.FIRST_PARAMETERS_PANEL, panels.LAST_PARAMETERS_PANEL + 1)) \
                + list(range(panels.FIRST_FILTER_SETTING, panels.LAST_FILTER_SETTING + 1)):
            self.assertFalse(self.drive.control(index)["visible"], "control %d" % index)
        self.assertTrue(self.drive.control(panels.QA_FLOW_FIELD)["visible"])

    def test_the_panel_opens_on_its_reply_with_the_simulators_values(self):
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6)
        self.assert_waits("enabled %d 1" % panels.PARAMETERS)
        changed = [("period_p", "300", panels.PRESSURE_PERIOD_FIELD, "00300"),
                   ("valve1_area", "99999.5", panels.VALVE_AREA_FIELD, "99999.50"),
                   ("forced_d", "12.5", panels.FORCED_MODE_FIELD, "12.50"),  # wider: whole
                   ("filter_time", "12", panels.FILTER_TIME_FIELD, "12"),
                   ("filter_f", "12.25", panels.FILTER_FACTOR_FIELD, "000012"),
                   ("filter", "0", panels.FILTER_BUTTON, texts.FILTER_SWITCH_ON)]
        for name, value, _, _ in changed:
            self.sim.command("set %s %s" % (name, value))
        # The reply comes late: until it has come, the main view stays.
        self.sim.command("delay-next 1500")
        self.drive.click(panels.PARAMETERS)
        self.assertFalse(self.drive.control(panels.SET_BUTTON)["visible"])
        self.assertTrue(self.drive.control(panels.CONNECT)["visible"])
        self.assert_waits("visible %d 1" % panels.SET_BUTTON, timeout_ms=8000)
        self.assert_waits("text %d %s" % (panels.FILTER_FACTOR_FIELD, "000012"))
        for name, _, field, shown in changed:
            self.assertEqual(self.drive.text(field), shown, "%s in control %d" % (name, field))
        for field, text in PARAMETERS_AT_START.items():
            if field not in [c[2] for c in changed]:
                self.assertEqual(self.drive.text(field), text, "field %d" % field)
        self.assertFalse(self.drive.control(panels.CONNECT)["visible"])

    def test_extreme_setpoints_are_shown_whole(self):
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6)
        self.assert_waits("text %d %s" % (panels.PA_UPPER_FIELD, "06.00"))
        values = [
            ("pa_p2v", "nan", panels.PA_UPPER_FIELD, "nan"),
            ("pa_p2n", "-inf", panels.PA_LOWER_FIELD, "-inf"),
            ("qa_p2v", "3.4028234663852886e38", panels.QA_UPPER_FIELD,
             "340282346638528859811704183484516925440.00"),
            ("qa_p2n", "-1.5", panels.QA_LOWER_FIELD, "-1.50"),
            ("qa_q", "12345.6", panels.QA_FLOW_FIELD, "12345.6"),
            ("qm_p2v", "123.45", panels.QM_UPPER_FIELD, "123.45"),
            ("qm_q", "inf", panels.QM_FLOW_FIELD, "inf"),
        ]
        for name, value, _, _ in values:
            self.sim.command("set %s %s" % (name, value))
        # The next periodic ReadRefs brings them.
        self.assert_waits("text %d %s" % (panels.QM_FLOW_FIELD, "inf"), timeout_ms=8000)
        for name, _, field, shown in values:
            self.assertEqual(self.drive.text(field), shown, "%s in field %d" % (name, field))
        self.assertTrue(self.orb.running())


class FieldMaskTest(TerminalCase):
    def setUp(self):
        super().setUp()
        self.open_link_to_com1()
        self.set_address("01")
        self.wait_for_requests(6)
        self.assert_waits("text %d %s" % (panels.FILTER_FACTOR_FIELD, PARAMETERS_AT_START[135]))
        # The mode display enables "Изменить"; the fields of a group being
        # changed keep the operator's texts against the periodic read-back.
        self.assert_waits("enabled %d 1" % panels.PA_CHANGE_BUTTON, timeout_ms=8000)

    def edit_group(self, change_button, field):
        self.drive.click(change_button)
        self.assert_waits("enabled %d 1" % field)

    def stored_text(self, field, elsewhere):
        """What the field shows once it has lost the focus: its StoredText."""
        self.drive.type(elsewhere, "")
        return self.drive.text(field)

    def run_steps(self, field, elsewhere, steps):
        stored = self.drive.text(field)
        for action, data, shown, after in steps:
            if action == "type":
                self.drive.type(field, data)
            elif action == "paste":
                self.drive.paste(field, data)
            else:
                self.drive.paste_bytes(field, data)
            what = "%s %r into %d" % (action, data, field)
            if shown is not None:
                self.assertEqual(self.drive.text(field), shown, what)
            now = self.stored_text(field, elsewhere)
            if after is not None:
                self.assertEqual(now, after, what)
            self.assertTrue(now == stored or fits(field, now),
                            "%s left the StoredText %r" % (what, now))
            stored = now

    def test_typed_and_pasted_texts_in_the_pa_fields(self):
        self.edit_group(panels.PA_CHANGE_BUTTON, panels.PA_UPPER_FIELD)
        self.run_steps(panels.PA_UPPER_FIELD, panels.PA_LOWER_FIELD, [
            ("type", "12a", "06.00", "06.00"),
            ("type", "1.", "06.00", "06.00"),
            ("type", "12", "12", "06.00"),        # a beginning: not stored
            ("type", "123", "12.3", "12.3"),      # the point comes by itself
            ("type", "0475", "04.75", "04.75"),
            ("paste", "1234567890" * 10, None, "12.3"),  # cut by the field, then the point
            ("paste", "-1.5", "12.3", "12.3"),
            ("paste", "12.34", "12.34", "12.34"),
            ("paste", "ab12", "12.34", "12.34"),
            ("paste", "Ж1.5", "12.34", "12.34"),
            ("bytes", bytes([0x31, 0x01, 0x32]), "12.34", "12.34"),
            ("bytes", bytes([0x31, 0x32, 0x0D, 0x0A, 0x33, 0x34]), None, "12.34"),
            ("bytes", bytes([0xFF, 0xFE, 0x7F, 0x1B]), "12.34", "12.34"),
            ("bytes", bytes([0x39, 0x38, 0x00, 0x31]), None, "12.34"),  # CF_TEXT ends at 00
        ])
        self.run_steps(panels.PA_LOWER_FIELD, panels.PA_UPPER_FIELD, [
            ("paste", "9" * 200, None, "99.9"),
            ("paste", "05.5", "05.5", "99.9"),
            ("type", "0550", "05.50", "05.50"),
            ("bytes", bytes(range(1, 32)), "05.50", "05.50"),
        ])

    def test_the_flow_field_takes_its_point_only_where_the_pattern_has_it(self):
        self.edit_group(panels.QA_CHANGE_BUTTON, panels.QA_FLOW_FIELD)
        self.run_steps(panels.QA_FLOW_FIELD, panels.QA_LOWER_FIELD, [
            ("paste", "123456", "0150.0", "0150.0"),   # six digits without the point
            ("type", "12345", "0150.0", "0150.0"),
            ("type", "1234.5", "1234.5", "1234.5"),
            ("paste", "12.345", "1234.5", "1234.5"),
            ("paste", "0250.0", "0250.0", "0250.0"),
        ])

    def test_a_sixteen_bit_parameter_field_refuses_what_its_register_cannot_hold(self):
        self.drive.click(panels.PARAMETERS)
        self.assert_waits("visible %d 1" % panels.PRESSURE_PERIOD_FIELD)
        field = panels.PRESSURE_PERIOD_FIELD
        self.run_steps(field, panels.FLOW_PERIOD_FIELD, [
            ("paste", "65536", "00005", "00005"),
            ("paste", "65599", "00005", "00005"),
            ("type", "7", "00005", "00005"),
            ("paste", "65535", "65535", "65535"),
            ("paste", "00300", "00300", "00300"),
            ("paste", "99999999", "00300", "00300"),
            ("paste", "-1", "00300", "00300"),
            ("bytes", bytes([0x31, 0x32, 0x09, 0x33]), "00300", "00300"),
            ("type", "123", "123", "00300"),     # a beginning: not stored
        ])
