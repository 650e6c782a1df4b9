// The registry load with values of any type and length: the phone book and
// the address from an in-memory store whose values the input makes, with and
// without a store that delivers the first part of a long value. The program
// must take bounded, zero-free phone numbers and an address of at most two
// characters.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "connection/device_list.h"
#include "connection/dial_string.h"
#include "fakes/fake_controls.h"
#include "fakes/memory_settings.h"
#include "fuzz_check.h"
#include "panels/address_text.h"
#include "screen/control_indices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  MemorySettings settings;
  settings.deliverPrefixOfLongValues = input.ConsumeBool();
  settings.failOpen = input.ConsumeIntegralInRange<int>(0, 15) == 0;
  const std::string names[] = {"Phone0", "Phone1", "Phone2", "Phone3", "Phone4", "Address"};
  for (const std::string& name : names) {
    if (!input.ConsumeBool()) continue;  // the value is missing
    const auto type = static_cast<SettingsType>(input.ConsumeIntegralInRange<int>(0, 5));
    const std::string bytes = input.ConsumeRandomLengthString(400);
    settings.PutBytes(name, type, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }

  FakeControls controls;
  AddressText address;
  LoadSettings(controls, settings, address);

  char text[kAddressTextCapacity];
  address.Copy(text);
  const std::string shown(text);
  // Any two characters of a 3-byte value are taken as they are, a zero byte
  // among them included; an unreadable key loads nothing at all.
  FUZZ_CHECK(shown.size() <= 2);
  if (settings.failOpen) {
    FUZZ_CHECK(shown.empty());
  } else {
    FUZZ_CHECK(controls.Text(ctl::kAddressField) == shown);
  }
  for (int k = 0; k < ctl::kPhoneButtonCount; ++k) {
    const std::string number = controls.Text(ctl::kFirstPhoneButton + k);
    FUZZ_CHECK(number.size() <= kPhoneNumberLength);
    FUZZ_CHECK(number.find('\0') == std::string::npos);
    FUZZ_CHECK(IsDialString(number.c_str()));
  }
  return 0;
}
