// The entry fields under random keystrokes, pastes, erasures and focus
// losses, with the link open or closed. Whatever the operator does:
// AddressText stays a text of address digits of at most 7 characters and
// becomes whatever valid text is typed or pasted into its field; every
// numeric field's StoredText is a fixed point of its mask (shown again, it
// stays as it is) and fits its room; and the mask's outcome for any text is
// final (checked again, it keeps both texts).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fakes/terminal_rig.h"
#include "fuzz_check.h"
#include "panels/address_text.h"
#include "panels/entry_fields.h"
#include "panels/entry_masks.h"
#include "screen/control_indices.h"
#include "screen/control_table.h"

namespace {

// The entry fields: the address field and the numeric fields.
int FieldAt(int pick) {
  int seen = 0;
  for (int control = 0; control < kControlCount; ++control) {
    if (control == ctl::kAddressField || IsNumericEntryField(control)) {
      if (seen++ == pick) return control;
    }
  }
  return ctl::kAddressField;
}

bool ValidAddressText(const std::string& text) {
  if (text.size() >= kAddressTextCapacity) return false;
  for (char c : text) {
    if (!IsAddressDigit(c)) return false;
  }
  return true;
}

std::string Address(TerminalRig& rig) {
  char text[kAddressTextCapacity];
  rig.terminal.Address().Copy(text);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  TerminalRig rig;
  rig.StartUp();
  rig.signals.connect.Set();
  rig.controls.ShowRange(0, kControlCount - 1, true);
  rig.controls.EnableRange(0, kControlCount - 1, true);
  const int fieldCount = 1 + [] {
    int n = 0;
    for (int c = 0; c < kControlCount; ++c) n += IsNumericEntryField(c) ? 1 : 0;
    return n;
  }();
  while (input.remaining_bytes() > 0) {
    const int field = FieldAt(input.ConsumeIntegralInRange<int>(0, fieldCount - 1));
    const int action = input.ConsumeIntegralInRange<int>(0, 5);
    const std::string before = rig.controls.Text(ctl::kAddressField);
    switch (action) {
      case 0:
      case 1:
        rig.controls.Type(field, input.ConsumeRandomLengthString(24));
        break;
      case 2: {
        const std::string clipboard = input.ConsumeRandomLengthString(40);
        rig.controls.Paste(field, std::string(clipboard.c_str()));  // CF_TEXT ends at a zero
        // The mask's outcome is final: checked again it keeps both texts.
        const MaskOutcome once =
            ApplyFieldMask(field, rig.terminal.Sources().StoredText(field), clipboard.c_str());
        const MaskOutcome twice = ApplyFieldMask(field, once.stored, once.shown);
        FUZZ_CHECK(std::strcmp(once.shown, twice.shown) == 0);
        FUZZ_CHECK(std::strcmp(once.stored, twice.stored) == 0);
        break;
      }
      case 3:
        rig.controls.Erase(field);
        break;
      case 4:
        rig.terminal.OnFieldKillFocus(field);
        break;
      default:
        if (input.ConsumeBool()) {
          rig.signals.connect.Set();
        } else {
          rig.signals.connect.Reset();
        }
        break;
    }

    const std::string address = Address(rig);
    FUZZ_CHECK(ValidAddressText(address));
    // A valid text typed or pasted into the address field with the link
    // open is the address at once. (A keystroke the text limit refuses
    // changes nothing and checks nothing.)
    const std::string shown = rig.controls.Text(ctl::kAddressField);
    if (action <= 2 && field == ctl::kAddressField && rig.signals.connect.IsSet() &&
        shown != before && !shown.empty() && ValidAddressText(shown)) {
      if (shown != address) {
        std::fprintf(stderr, "field \"%s\", address \"%s\"\n", shown.c_str(), address.c_str());
      }
      FUZZ_CHECK(shown == address);
    }
  }
  // Each StoredText shown again in its field is kept as it is.
  rig.signals.connect.Set();
  for (int control = 0; control < kControlCount; ++control) {
    if (!IsNumericEntryField(control)) continue;
    const std::string stored = rig.terminal.Sources().StoredText(control);
    FUZZ_CHECK(stored.size() < kStoredTextCapacity);
    rig.controls.SetText(control, stored.c_str());
    FUZZ_CHECK(stored == rig.terminal.Sources().StoredText(control));
  }
  return 0;
}
