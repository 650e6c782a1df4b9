#include "connection/device_list.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "connection/dial_string.h"
#include "screen/control_indices.h"
#include "screen/texts.h"

namespace {

constexpr std::size_t kPhoneBufferCapacity = kPhoneNumberLength + 1;
constexpr int kSerialPortEntries = 2;

// "Phone0" .. "Phone4".
struct PhoneValueName {
  explicit PhoneValueName(int k) { std::snprintf(text, sizeof text, kPhoneValueFormat, k); }
  char text[16];
};

// Room for reading a phone value: a store may deliver nothing of a value
// that does not fit, so a longer value than an entry is still read whole.
constexpr std::size_t kPhoneReadCapacity = 256;

// Phone-book entry k: whatever the value's type, length or ending, the bytes
// delivered up to the first zero byte, cut to 16 characters. A value that
// cannot be read, or holds anything but dialling characters, gives an
// empty number.
void ReadPhoneNumber(SettingsStore& settings, int k, char (&out)[kPhoneBufferCapacity]) {
  std::uint8_t bytes[kPhoneReadCapacity] = {};
  std::size_t delivered = 0;
  settings.ReadValue(PhoneValueName(k).text, bytes, sizeof bytes, &delivered);
  if (delivered > sizeof bytes) delivered = sizeof bytes;
  std::size_t length = 0;
  while (length < delivered && length < kPhoneNumberLength && bytes[length] != 0) {
    out[length] = static_cast<char>(bytes[length]);
    ++length;
  }
  out[length] = '\0';
  if (!IsDialString(out)) out[0] = '\0';
}

// "Address": two characters and the zero byte (3 bytes), or one hexadecimal
// digit and the zero byte (2 bytes); anything else gives the default "00".
void ReadAddress(SettingsStore& settings, AddressText& address) {
  std::uint8_t bytes[3] = {};
  std::size_t delivered = 0;
  const bool read =
      settings.ReadValue(kAddressValue, bytes, sizeof bytes, &delivered) == SettingsOutcome::Ok;
  const bool twoCharacters = read && delivered == 3 && bytes[2] == 0;
  const bool oneDigit =
      read && delivered == 2 && IsAddressDigit(static_cast<char>(bytes[0])) && bytes[1] == 0;
  if (twoCharacters || oneDigit) {
    address.Set(reinterpret_cast<const char*>(bytes));
  } else {
    address.Set(texts::kDefaultAddress);
  }
}

}  // namespace

void LoadSettings(Controls& controls, SettingsStore& settings, AddressText& address) {
  if (settings.OpenKey() != SettingsOutcome::Ok) return;
  for (int k = 0; k < ctl::kPhoneButtonCount; ++k) {
    char number[kPhoneBufferCapacity];
    ReadPhoneNumber(settings, k, number);
    controls.SetText(ctl::kFirstPhoneButton + k, number);
  }
  ReadAddress(settings, address);
  char text[kAddressTextCapacity];
  address.Copy(text);
  controls.SetText(ctl::kAddressField, text);
  settings.CloseKey();
}

void AddSerialPortEntries(Controls& controls) {
  controls.AddListEntry(ctl::kDeviceList, texts::kSerialPort1);
  controls.AddListEntry(ctl::kDeviceList, texts::kSerialPort2);
}

void DeviceSelected(Controls& controls) {
  const int position = controls.SelectedListPosition(ctl::kDeviceList);
  if (position < 0) return;
  // The position tells a serial port (0, 1) from a modem (2..10), whatever
  // a modem's name reads like.
  if (position < kSerialPortEntries) {
    char entry[kDeviceEntryCapacity] = {};
    controls.GetListEntryText(ctl::kDeviceList, position, entry, sizeof entry);
    controls.SetText(ctl::kNumberField, entry);
    controls.Enable(ctl::kNumberField, false);
  } else {
    controls.Enable(ctl::kNumberField, true);
    controls.SetText(ctl::kNumberField, "");
  }
}

void CheckNumberField(Controls& controls, NumberFieldState& state) {
  // A serial port's name stands there while a port is selected.
  const int position = controls.SelectedListPosition(ctl::kDeviceList);
  if (position >= 0 && position < kSerialPortEntries) return;
  char text[kPhoneBufferCapacity + 1];
  std::size_t length = controls.GetText(ctl::kNumberField, text, sizeof text);
  if (IsDialString(text)) {
    // The text limit keeps the operator to 16; the program's own texts are cut later.
    if (length > kPhoneNumberLength) length = kPhoneNumberLength;
    std::memcpy(state.accepted, text, length);
    state.accepted[length] = '\0';
    return;
  }
  controls.SetText(ctl::kNumberField, state.accepted);
  controls.PlaceCaretAtEnd(ctl::kNumberField);
}

void PhoneButtonClicked(Controls& controls, int control) {
  if (!ctl::IsPhoneButton(control) || !controls.IsEnabled(ctl::kNumberField)) return;
  char number[kPhoneBufferCapacity];
  controls.GetText(control, number, sizeof number);
  controls.SetText(ctl::kNumberField, number);
}

void PhoneButtonRightDoubleClick(Controls& controls, SettingsStore& settings, int control) {
  if (!ctl::IsPhoneButton(control) || !controls.IsEnabled(ctl::kNumberField)) return;
  char number[kPhoneBufferCapacity];
  controls.GetText(ctl::kNumberField, number, sizeof number);
  controls.SetText(control, number);
  SavePhone(controls, settings, control - ctl::kFirstPhoneButton);
}

void SavePhone(Controls& controls, SettingsStore& settings, int k) {
  if (k < 0 || k >= ctl::kPhoneButtonCount || settings.OpenKey() != SettingsOutcome::Ok) return;
  char number[kPhoneBufferCapacity];
  controls.GetText(ctl::kFirstPhoneButton + k, number, sizeof number);
  settings.WriteString(PhoneValueName(k).text, number);
  settings.CloseKey();
}

void SaveAddress(SettingsStore& settings, const AddressText& address) {
  if (settings.OpenKey() != SettingsOutcome::Ok) return;
  char text[kAddressTextCapacity];
  address.Copy(text);
  settings.WriteString(kAddressValue, text);
  settings.CloseKey();
}
