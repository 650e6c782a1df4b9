"""What the terminal keeps in the registry of the prefix: the phone book,
written the moment a number is stored, and the address, written when the
program ends; and what it makes of values it did not write itself."""

import glob
import os

from harness import panels
from harness.rig import SETTINGS_KEY, USER_SETTINGS_KEY
from harness.terminal_case import TerminalCase

BACKSPACE = "\b"
NUMBER = "84951234567"
LONG_NUMBER = "1234567890123456789012345678901234567890"
VERY_LONG_NUMBER = "9876543210" * 40  # longer than any buffer the terminal reads into


class SettingsTest(TerminalCase):
    def stored(self, name):
        return self.prefix.reg_query(SETTINGS_KEY).get(name)

    def test_phone_book_and_address_survive_a_restart(self):
        self.drive.click(panels.CONNECT)
        first, second, third = panels.PHONE_BUTTONS[:3]
        # No entry chosen yet: the number field is enabled, as for a modem.
        self.drive.type(panels.NUMBER_FIELD, NUMBER)
        self.drive.right_double_click(first)
        self.assertEqual(self.drive.text(first), NUMBER)
        self.assertEqual(self.stored("Phone0"), ("REG_SZ", NUMBER), "written at once")
        self.drive.type(panels.NUMBER_FIELD, BACKSPACE)
        self.drive.right_double_click(second)
        self.assertEqual(self.stored("Phone1"), ("REG_SZ", ""), "an empty number is stored too")
        self.drive.mouse_click(first)
        self.assertEqual(self.drive.text(panels.NUMBER_FIELD), NUMBER, "a click copies it back")

        # With a serial port chosen the phone book neither copies nor stores.
        self.drive.select(panels.DEVICE_LIST, panels.COM1)
        self.drive.right_double_click(third)
        self.drive.mouse_click(first)
        self.assertEqual(self.drive.text(third), "")
        self.assertIsNone(self.stored("Phone2"))
        self.assertEqual(self.drive.text(panels.NUMBER_FIELD), "COM1")

        self.drive.click(panels.OK)
        self.assert_waits("enabled %d 1" % panels.SELECT_DEVICE)
        self.set_address("1F")
        self.assertEqual(self.stored("Address"), None, "the address is saved at the end only")
        self.restart_orb()
        self.assertEqual(self.stored("Address"), ("REG_SZ", "1F"))
        self.assertEqual([self.drive.text(b) for b in panels.PHONE_BUTTONS],
                         [NUMBER, "", "", "", ""])
        self.assertEqual(self.drive.text(panels.ADDRESS_FIELD), "1F")

    def test_closing_with_the_link_open_releases_it_and_saves_the_address(self):
        self.open_link_to_com1()
        self.set_address("7")  # one digit: kept as typed (a team decision)
        self.assertNotEqual(self.pair.terminal_side_openers(), [])
        self.assertEqual(self.close_orb(), 0)
        self.assertEqual(self.pair.terminal_side_openers(), [], "the port is released")
        self.assertEqual(self.stored("Address"), ("REG_SZ", "7"))
        self.orb = self.start_orb()
        self.drive.find()
        self.assertEqual(self.drive.text(panels.ADDRESS_FIELD), "7")


class ForeignValuesTest(TerminalCase):
    start_terminal = False

    def run_with(self, values):
        """Starts the terminal over the given registry values; gives the
        buttons' texts and the address field, and what is stored after it ends."""
        self.prefix.reg_delete_key(SETTINGS_KEY)
        for name, (kind, data) in values.items():
            self.prefix.reg_add(SETTINGS_KEY, name, kind, data)
        self.orb = self.start_orb()
        self.drive.find()
        shown = [self.drive.text(b) for b in panels.PHONE_BUTTONS], \
            self.drive.text(panels.ADDRESS_FIELD)
        self.assertEqual(self.close_orb(), 0)
        return shown, self.prefix.reg_query(SETTINGS_KEY)

    def test_addresses_as_stored_by_others(self):
        cases = [
            # stored value, address shown and saved again at the end
            (None, "00"),  # first run: the key is created
            (("REG_SZ", "1F"), "1F"),
            (("REG_SZ", "7"), "7"),  # one digit survives (a team decision)
            (("REG_SZ", "ABC"), "00"),  # too long
            (("REG_SZ", ""), "00"),
            (("REG_DWORD", "0x41"), "00"),  # four bytes
        ]
        for stored, expected in cases:
            with self.subTest(stored=stored):
                (_, address), after = self.run_with({"Address": stored} if stored else {})
                self.assertEqual(address, expected)
                self.assertEqual(after.get("Address"), ("REG_SZ", expected))

    def test_phone_values_as_stored_by_others(self):
        (buttons, address), _ = self.run_with({
            "Phone0": ("REG_SZ", LONG_NUMBER),
            "Phone1": ("REG_DWORD", "0x00333231"),  # the bytes 31 32 33 00
            "Phone3": ("REG_SZ", "112"),
            "Phone4": ("REG_SZ", VERY_LONG_NUMBER),
        })
        # Any value is read as text up to its first zero byte, cut to 16 characters.
        self.assertEqual(buttons, [LONG_NUMBER[:16], "123", "", "112", VERY_LONG_NUMBER[:16]])
        self.assertEqual(address, "00")


class UserKeyTest(TerminalCase):
    """The user's key lies over the machine's, value by value; under Wine the
    machine's key may be written, so that is where values go."""
    start_terminal = False

    def test_the_users_values_lie_over_the_machines(self):
        for name, data in (("Phone0", "111"), ("Phone1", "222"), ("Address", "1F")):
            self.prefix.reg_add(SETTINGS_KEY, name, "REG_SZ", data)
        self.prefix.reg_add(USER_SETTINGS_KEY, "Phone1", "REG_SZ", "333")
        self.orb = self.start_orb()
        self.drive.find()
        self.assertEqual([self.drive.text(b) for b in panels.PHONE_BUTTONS],
                         ["111", "333", "", "", ""])
        self.assertEqual(self.drive.text(panels.ADDRESS_FIELD), "1F")

        # A number stored over the user's value reaches both keys.
        self.drive.click(panels.CONNECT)
        self.drive.type(panels.NUMBER_FIELD, NUMBER)
        self.drive.right_double_click(panels.PHONE_BUTTONS[1])
        self.assertEqual(self.prefix.reg_query(SETTINGS_KEY).get("Phone1"), ("REG_SZ", NUMBER))
        self.assertEqual(self.prefix.reg_query(USER_SETTINGS_KEY).get("Phone1"),
                         ("REG_SZ", NUMBER))
        self.assertEqual(self.close_orb(), 0)
        user = self.prefix.reg_query(USER_SETTINGS_KEY)
        self.assertNotIn("Address", user, "a value the user's key lacks stays out of it")
        self.assertNotIn("Phone0", user)
        self.assertEqual(self.prefix.reg_query(SETTINGS_KEY).get("Address"), ("REG_SZ", "1F"))


def wrong_type_status(name):
    return "Настройка %s: неверный тип значения, не используется." % name


class OwnSettingTypesTest(TerminalCase):
    """The terminal's own settings take strings and expandable strings; a
    value of another type, which any user may put in the user's key, is
    refused and said in the status bar, and the program runs on."""
    start_terminal = False

    def test_a_value_of_a_wrong_type_is_refused_and_the_window_comes_up(self):
        cases = [
            ("RecordFolder", "REG_BINARY", "ff28c3e2a0"),
            ("RecordFolder", "REG_DWORD", "0x000000c8"),  # a byte that is no UTF-8
            ("Modem0", "REG_DWORD", "0x00000080"),
            ("ModemInit", "REG_MULTI_SZ", "ATZ\\0ATD1"),
        ]
        for name, kind, data in cases:
            with self.subTest(name=name, kind=kind):
                self.prefix.reg_delete_key(USER_SETTINGS_KEY)
                self.prefix.reg_add(USER_SETTINGS_KEY, name, kind, data)
                self.orb = self.start_orb()
                self.drive.find()
                self.assert_waits("status %s" % wrong_type_status(name))
                # The program answers the operator: a link opens and closes.
                self.open_link_to_com1()
                self.assertEqual(self.close_orb(), 0)

    def test_an_expandable_record_folder_names_the_folder_its_variables_give(self):
        self.env = dict(self.env, ORBCASEDIR="Z:" + self.dir.replace("/", "\\"))
        self.prefix.reg_add(USER_SETTINGS_KEY, "RecordFolder", "REG_EXPAND_SZ",
                            "%ORBCASEDIR%\\expanded")
        self.orb = self.start_orb()
        self.drive.find()
        self.open_link_to_com1()  # the journal's first line goes to its file
        self.assertEqual(self.close_orb(), 0)
        folder = os.path.join(self.dir, "expanded")
        self.assertTrue(glob.glob(os.path.join(folder, "orb-journal-*.csv")),
                        "no journal in %s" % folder)
