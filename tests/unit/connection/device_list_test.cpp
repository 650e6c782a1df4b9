/*
 * Runs a terminal built on fakes through start-up, device selection, phone-button clicks and the
 * final save, then compares the fake controls and the fake settings store with what is expected.
 * Start-up is where stored values are read and the device list is filled, so whatever loading
 * should see, including modem names and failure switches, goes into the rig before StartUp. Later
 * steps are played as events: the test changes a control, then calls the terminal's handler for
 * it. Phone numbers reach the store on a right double click, while the address waits for
 * SaveSettingsAtEnd.
 */
#include "connection/device_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/terminal_rig.h"
#include "screen/control_indices.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies by the string's length and not up to a zero byte, so the caller decides whether a
// terminator is part of the value: std::string("00", 3) gives '0', '0', 0, while "AB" gives two
// bytes and no terminator.
Bytes BytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Returns the address as C text: the std::string is built up to the first zero byte, so whatever
// follows it in the buffer takes no part in a comparison.
std::string AddressOf(TerminalRig& rig) {
  char text[kAddressTextCapacity];
  rig.terminal.Address().Copy(text);
  return text;
}

TEST(LoadSettings, FirstRunWithoutTheKeyCreatesItAndSavesTheDefaultAddress) {
  TerminalRig rig;
  rig.StartUp();
  EXPECT_TRUE(rig.settings.keyExists);
  for (int k = 0; k < ctl::kPhoneButtonCount; ++k) {
    EXPECT_EQ(rig.controls.Text(ctl::kFirstPhoneButton + k), "");
  }
  EXPECT_EQ(rig.controls.Text(ctl::kAddressField), "00");
  EXPECT_EQ(AddressOf(rig), "00");
  EXPECT_EQ(rig.controls.ListEntries(ctl::kDeviceList), (std::vector<std::string>{"COM1", "COM2"}));
  // No entry is selected yet, and in this state the number field is enabled; choosing a serial
  // port is what disables it.
  EXPECT_EQ(rig.controls.SelectedListPosition(ctl::kDeviceList), -1);
  EXPECT_TRUE(rig.controls.Enabled(ctl::kNumberField));

  rig.terminal.SaveSettingsAtEnd();
  // The stored value is three bytes long because the terminating zero is saved with the two
  // digits.
  EXPECT_EQ(rig.settings.Bytes("Address"), BytesOf(std::string("00", 3)));
  // An equal count shows that each successful path closed the key it opened, over both the load
  // and the save.
  EXPECT_EQ(rig.settings.opens, rig.settings.closes);
  EXPECT_FALSE(rig.settings.open);
}

// A store that fails to open differs from one without the key: here not even the default "00" is
// put in, so the address stays empty and the save at the end has nothing to write.
TEST(LoadSettings, AKeyThatCannotBeOpenedLoadsNothingAndSavesNothing) {
  TerminalRig rig;
  rig.settings.failOpen = true;
  rig.StartUp();
  EXPECT_EQ(rig.controls.Text(ctl::kFirstPhoneButton), "");
  EXPECT_EQ(rig.controls.Text(ctl::kAddressField), "");
  EXPECT_TRUE(rig.terminal.Address().IsEmpty());
  rig.terminal.SaveSettingsAtEnd();
  EXPECT_TRUE(rig.settings.values.empty());
  // The two serial ports are listed all the same, since the list does not depend on the settings.
  EXPECT_EQ(rig.controls.ListEntries(ctl::kDeviceList).size(), 2u);
}

// A value counts as an address when it fits in three bytes with a zero byte among them. "Z9"
// passes unchecked, but a single character must be a digit. Longer values fall back to "00" even
// when their text would fit: "1F\0\0" is four bytes and is refused, while '1', 0, 0 is three and
// gives "1".
TEST(LoadSettings, AddressValuesOfEveryKind) {
  const struct {
    SettingsType type;
    Bytes bytes;
    const char* address;
  } cases[] = {
      {SettingsType::String, BytesOf(std::string("01", 3)), "01"},
      {SettingsType::String, BytesOf(std::string("Z9", 3)), "Z9"},  // not validated
      {SettingsType::String, BytesOf(std::string("7", 2)), "7"},    // one digit comes back
      {SettingsType::String, BytesOf(std::string("G", 2)), "00"},   // one character, not a digit
      {SettingsType::String, BytesOf(std::string("ABC", 4)), "00"},
      {SettingsType::String, BytesOf(std::string("", 1)), "00"},
      {SettingsType::Binary, Bytes{}, "00"},
      {SettingsType::Binary, BytesOf("AB"), "00"},   // two bytes, no zero byte
      {SettingsType::Binary, BytesOf("ABC"), "00"},  // three bytes, no zero byte
      {SettingsType::Number, Bytes{0x31, 0, 0, 0}, "00"},
      {SettingsType::Binary, Bytes{'1', 0, 0}, "1"},
      {SettingsType::String, BytesOf(std::string(300, 'A')), "00"},
      // Read as any other value: no type is examined, no variable expanded.
      {SettingsType::ExpandableString, BytesOf(std::string("1F", 3)), "1F"},
      {SettingsType::ExpandableString, BytesOf(std::string("%A%", 4)), "00"},
      {SettingsType::MultiString, BytesOf(std::string("1F\0\0", 4)), "00"},
      {SettingsType::MultiString, BytesOf(std::string("7\0", 2)), "7"},
  };
  // Each case runs against both kinds of store, with the same result expected, so the beginning of
  // an overlong value must not be mistaken for an address.
  for (bool prefixDelivered : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.bytes.begin(), c.bytes.end()) + (prefixDelivered ? " p" : ""));
      TerminalRig rig;
      rig.settings.deliverPrefixOfLongValues = prefixDelivered;
      // If "%A%" were expanded it would become the valid address "1F"; the expected "00" therefore
      // proves that it is not.
      rig.settings.environment = {{"A", "1F"}};
      rig.settings.PutBytes("Address", c.type, c.bytes);
      rig.StartUp();
      EXPECT_EQ(AddressOf(rig), c.address);
      EXPECT_EQ(rig.controls.Text(ctl::kAddressField), c.address);
    }
  }
}

// A button shows at most 16 characters. Twenty digits with their zero byte are cut to the first 16
// in both kinds of store. Four hundred are too long for the read itself, so the result depends on
// the store: nothing, or the first 16 of the delivered beginning. A missing zero byte does no
// harm, and a number's bytes 0x31, 0x32 are read as the text "12".
TEST(LoadSettings, PhoneValuesOfEveryKindNeverOverrunTheirButton) {
  const std::string sixteen = "0123456789012345";
  const struct {
    SettingsType type;
    Bytes bytes;
    const char* shownWin32;   // a store that delivers nothing of a value too long for it
    const char* shownPrefix;  // a store that delivers the beginning of such a value
  } cases[] = {
      {SettingsType::String, BytesOf(std::string("5551234", 8)), "5551234", "5551234"},
      {SettingsType::String, BytesOf(sixteen + std::string("6789", 5)), "0123456789012345",
       "0123456789012345"},
      {SettingsType::Binary, BytesOf(sixteen), "0123456789012345", "0123456789012345"},
      {SettingsType::Binary, BytesOf("98765"), "98765", "98765"},  // no zero byte
      {SettingsType::Number, Bytes{0x31, 0x32, 0, 0}, "12", "12"},
      {SettingsType::String, BytesOf(std::string("", 1)), "", ""},
      {SettingsType::String, BytesOf(std::string(400, '9')), "", "9999999999999999"},
      {SettingsType::ExpandableString, BytesOf(std::string("112", 4)), "112", "112"},
      {SettingsType::ExpandableString, BytesOf(std::string("%N%", 4)), "", ""},  // not expanded
      {SettingsType::MultiString,
       BytesOf(std::string("112\0"
                           "333\0\0",
                           9)),
       "112", "112"},
      {SettingsType::Binary, Bytes{}, "", ""},
  };
  for (bool prefixDelivered : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.bytes.begin(), c.bytes.end()) + (prefixDelivered ? " p" : ""));
      TerminalRig rig;
      rig.settings.deliverPrefixOfLongValues = prefixDelivered;
      rig.settings.environment = {{"N", "112"}};
      rig.settings.PutBytes("Phone3", c.type, c.bytes);
      rig.StartUp();
      // The buttons are controls 118 to 122 for Phone0 to Phone4, so Phone3 is on 121.
      EXPECT_EQ(rig.controls.Text(121), prefixDelivered ? c.shownPrefix : c.shownWin32);
      EXPECT_EQ(rig.controls.Text(120), "");  // Phone2, missing
    }
  }
}

// The five values differ, "100" to "104", so a swapped or shifted button would show up.
TEST(LoadSettings, EachPhoneValueFillsItsOwnButton) {
  TerminalRig rig;
  for (int k = 0; k < 5; ++k)
    rig.settings.PutString("Phone" + std::to_string(k), "10" + std::to_string(k));
  rig.StartUp();
  for (int k = 0; k < 5; ++k) EXPECT_EQ(rig.controls.Text(118 + k), "10" + std::to_string(k));
}

struct DeviceListTest : ::testing::Test {
  void SetUp() override {
    // Five modems follow the two ports, giving list positions 0 to 6. The names are chosen to
    // mislead any test by name: position 5 holds a modem called "COM3".
    rig.dialler.modems = {"NoName", "C..1", "CXY2", "COM3", "C"};
    rig.StartUp();
    rig.terminal.OnButtonClicked(ctl::kConnectButton);  // the device-selection panel
  }
  // Sets the selection in the fake list and then reports the change to the terminal, which acts on
  // the report.
  void Select(int position) {
    rig.controls.SelectListEntry(ctl::kDeviceList, position);
    rig.terminal.OnDeviceListChanged();
  }
  void SelectModem() { Select(2); }
  TerminalRig rig;
};

// Modems named like ports ("C..1", "CXY2") stay modems: the position decides.
TEST_F(DeviceListTest, PositionsZeroAndOneAreTheSerialPortsWhateverAModemIsNamed) {
  const struct {
    int position;
    bool serial;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}, {5, false}, {6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    // The leftover text makes both outcomes visible: a port must overwrite "777" with its name and
    // a modem must clear it.
    rig.controls.SetText(ctl::kNumberField, "777");
    Select(c.position);
    const std::string entry =
        rig.controls.ListEntries(ctl::kDeviceList)[static_cast<std::size_t>(c.position)];
    EXPECT_EQ(rig.controls.Enabled(ctl::kNumberField), !c.serial);
    EXPECT_EQ(rig.controls.Text(ctl::kNumberField), c.serial ? entry : "");
  }
}

TEST_F(DeviceListTest, ASerialPortAfterAModemStopsThePhoneButtonsCopying) {
  rig.controls.SetText(118, "5551234");
  SelectModem();
  rig.terminal.OnButtonClicked(118);
  EXPECT_EQ(rig.controls.Text(ctl::kNumberField), "5551234");

  Select(1);
  EXPECT_EQ(rig.controls.Text(ctl::kNumberField), "COM2");
  EXPECT_FALSE(rig.controls.Enabled(ctl::kNumberField));
  // The same click that copied the number a moment ago must now leave the port's name in place.
  rig.terminal.OnButtonClicked(118);
  EXPECT_EQ(rig.controls.Text(ctl::kNumberField), "COM2");

  SelectModem();
  // Going back to a modem clears the field, so "COM2" is not left there as a number to dial.
  EXPECT_EQ(rig.controls.Text(ctl::kNumberField), "");
  EXPECT_TRUE(rig.controls.Enabled(ctl::kNumberField));
}

TEST_F(DeviceListTest, ALeftClickOnAnEmptyPhoneButtonEmptiesTheNumberField) {
  SelectModem();
  rig.controls.Type(ctl::kNumberField, "123");
  ASSERT_EQ(rig.controls.Text(ctl::kNumberField), "123");
  rig.terminal.OnButtonClicked(122);
  EXPECT_EQ(rig.controls.Text(ctl::kNumberField), "");
}

TEST_F(DeviceListTest, ARightDoubleClickStoresTheNumberOnTheButtonAndInTheStore) {
  SelectModem();
  rig.controls.Type(ctl::kNumberField, "012345678901234567890");  // the field holds 16
  // Typing obeys the field's limit: of the 21 characters typed, the last five are dropped.
  EXPECT_EQ(rig.controls.Text(ctl::kNumberField), "0123456789012345");
  rig.terminal.OnRightDoubleClick(119);
  EXPECT_EQ(rig.controls.Text(119), "0123456789012345");
  // The number is in the store right after the double click, without the save at the end. Its 17
  // bytes are 16 digits and the zero byte.
  EXPECT_EQ(rig.settings.Bytes("Phone1"), BytesOf(std::string("0123456789012345", 17)));

  // A program-set text beyond 16 characters is cut on its way to the book.
  rig.controls.SetText(ctl::kNumberField, "98765432109876543210");
  rig.terminal.OnRightDoubleClick(118);
  EXPECT_EQ(rig.controls.Text(118), "9876543210987654");
  EXPECT_EQ(rig.settings.Bytes("Phone0"), BytesOf(std::string("9876543210987654", 17)));
  EXPECT_EQ(rig.settings.opens, rig.settings.closes);
}

TEST_F(DeviceListTest, ARightDoubleClickWithAnEmptyNumberFieldEmptiesTheButton) {
  rig.controls.SetText(120, "5551234");
  SelectModem();
  rig.terminal.OnRightDoubleClick(120);
  EXPECT_EQ(rig.controls.Text(120), "");
  // The value is overwritten with an empty text, a lone zero byte, and not removed from the store.
  EXPECT_EQ(rig.settings.Bytes("Phone2"), Bytes{0});
}

TEST_F(DeviceListTest, ARightDoubleClickStoresNothingWithASerialPortOrOffTheButtons) {
  rig.settings.PutString("Phone0", "5551234");
  rig.controls.SetText(118, "5551234");
  Select(0);
  // Taken before the first click, so the comparison further down covers the serial port case as
  // well as the clicks off the buttons.
  const int opens = rig.settings.opens;
  rig.terminal.OnRightDoubleClick(118);
  EXPECT_EQ(rig.controls.Text(118), "5551234");

  SelectModem();
  rig.controls.Type(ctl::kNumberField, "42");
  // A modem and a number are now in place, so only the control's index can stop the store. 117 and
  // 123 lie just outside the button range 118 to 122.
  for (int control : {-1, 117, 123, 126, 0, 141, 142}) rig.terminal.OnRightDoubleClick(control);
  EXPECT_EQ(rig.settings.opens, opens);
  EXPECT_EQ(rig.settings.Bytes("Phone0"), BytesOf(std::string("5551234", 8)));
}

TEST_F(DeviceListTest, AStoreThatCannotBeOpenedKeepsTheNumberOnScreenOnly) {
  SelectModem();
  rig.controls.Type(ctl::kNumberField, "42");
  rig.settings.failOpen = true;
  rig.terminal.OnRightDoubleClick(121);
  // The button takes the number even though the store then refuses, so the two differ after a
  // failure.
  EXPECT_EQ(rig.controls.Text(121), "42");
  EXPECT_FALSE(rig.settings.Has("Phone3"));
}

// Saving does not check the text: "ABC" is written as four bytes, although a load would turn such
// a value into "00".
TEST(SaveAddress, WritesTheAddressTextWithItsZeroByte) {
  TerminalRig rig;
  rig.StartUp();
  for (const char* text : {"7", "1F", "ABC"}) {
    rig.terminal.Address().Set(text);
    rig.terminal.SaveSettingsAtEnd();
    EXPECT_EQ(rig.settings.Bytes("Address"), BytesOf(std::string(text) + '\0'));
  }
  // One digit written at the end comes back at the next start.
  rig.terminal.Address().Set("7");
  rig.terminal.SaveSettingsAtEnd();
  TerminalRig next;
  // Copying the values into a second rig before its StartUp plays the next run of the program.
  next.settings.values = rig.settings.values;
  next.StartUp();
  EXPECT_EQ(AddressOf(next), "7");
}

}  // namespace

// One bad character discards the whole number; the good part before it is not kept, so "12\rATZ"
// gives an empty button and not "12".
TEST(LoadSettings, AStoredNumberWithAnythingButDiallingCharactersIsShownEmpty) {
  TerminalRig rig;
  rig.settings.PutString("Phone0", std::string("12\rATZ"));
  rig.settings.PutString("Phone1", "8,W495 123-45");
  rig.settings.PutString("Phone2", "12;ATH");
  rig.StartUp();
  EXPECT_EQ(rig.controls.Text(118), "");
  EXPECT_EQ(rig.controls.Text(119), "8,W495 123-45");
  EXPECT_EQ(rig.controls.Text(120), "");
}

// Typed or pasted, a text with a character that does not dial is refused as a
// mask refuses it; the serial ports' names are left alone.
TEST(NumberField, OnlyDiallingCharactersAreTakenWhileAModemIsSelected) {
  TerminalRig rig;
  rig.dialler.modems = {"Modem A"};
  rig.StartUp();
  rig.terminal.OnButtonClicked(ctl::kConnectButton);
  rig.controls.SelectListEntry(ctl::kDeviceList, 2);
  rig.terminal.OnDeviceListChanged();
  // The order of the rows matters. Typing is filtered character by character, so "12a3" leaves
  // "123", while a paste is taken or refused whole. The two refused pastes therefore expect the
  // "123" left by the row before them, and the last paste replaces it.
  const struct {
    const char* what;
    bool paste;
    std::string input;
    const char* shown;
  } cases[] = {
      {"digits and the dial modifiers", false, "8,W495*1#", "8,W495*1#"},
      {"a letter among digits", false, "12a3", "123"},
      {"a command after a line end", true, std::string("12\rATZ"), "123"},
      {"a semicolon", true, "12;", "123"},
      {"spaces, dashes, P, T, @ and !", true, "P8 495-12 T@!", "P8 495-12 T@!"},
  };
  rig.controls.Erase(ctl::kNumberField);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The field is not erased before a paste, because a refused paste must be seen to keep the old
    // text.
    if (c.paste) {
      rig.controls.Paste(ctl::kNumberField, c.input);
    } else {
      rig.controls.Erase(ctl::kNumberField);
      rig.controls.Type(ctl::kNumberField, c.input);
    }
    EXPECT_EQ(rig.controls.Text(ctl::kNumberField), c.shown);
  }
  // Before any device is chosen the field takes the same.
  TerminalRig fresh;
  fresh.StartUp();
  fresh.terminal.OnButtonClicked(ctl::kConnectButton);
  fresh.controls.Paste(ctl::kNumberField, "ATZ");
  EXPECT_EQ(fresh.controls.Text(ctl::kNumberField), "");
  // A serial port fills the field with its name.
  rig.controls.SelectListEntry(ctl::kDeviceList, 0);
  rig.terminal.OnDeviceListChanged();
  // The letters of "COM1" would be refused from the keyboard; the name gets in because the program
  // sets it.
  EXPECT_EQ(rig.controls.Text(ctl::kNumberField), "COM1");
}
