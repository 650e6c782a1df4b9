// The device list (control 127), the number field (126), the phone book
// (buttons 118..122) and the persistence of the phone book and of the
// address text in the settings store. Interface thread only.
#pragma once
#include <cstddef>

#include "connection/settings_store.h"
#include "panels/address_text.h"
#include "screen/control_table.h"
#include "screen/controls.h"

constexpr std::size_t kDeviceEntryCapacity = 80;  // a device-list entry as read back
constexpr int kDeviceListCapacity = 11;           // COM1, COM2 and up to 9 modems

// Start-up: the phone buttons, AddressText and the address field from the store.
void LoadSettings(Controls& controls, SettingsStore& settings, AddressText& address);
// Start-up: "COM1", then "COM2".
void AddSerialPortEntries(Controls& controls);
// The modem entries (positions 2 to 10) come from the telephony start-up
// (connection/modem_link.h).

// CBN_SELCHANGE of the device list: a serial port (positions 0 and 1) fills
// and disables the number field; a modem empties and enables it.
void DeviceSelected(Controls& controls);
// The number field's last text that held only dialling characters.
struct NumberFieldState {
  char accepted[kPhoneNumberLength + 1] = {};
};
// EN_UPDATE of the number field unless a serial port is selected: a text with a
// character that is not a dialling character (typed or pasted) is refused,
// and the last accepted text comes back, as a mask does.
void CheckNumberField(Controls& controls, NumberFieldState& state);

// BN_CLICKED of a phone button: its number into the number field, if enabled.
void PhoneButtonClicked(Controls& controls, int control);
// The portable part of PhoneButtonHook: a right double-click on `control`
// (-1 when the mouse is over no control) stores the number field's text on
// that phone button, if the number field is enabled.
void PhoneButtonRightDoubleClick(Controls& controls, SettingsStore& settings, int control);

// Writes phone-book entry k (0..4), the text of button 118 + k, to "Phone" k.
void SavePhone(Controls& controls, SettingsStore& settings, int k);
// Writes AddressText to "Address".
void SaveAddress(SettingsStore& settings, const AddressText& address);
