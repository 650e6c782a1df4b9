#include "panels/entry_fields.h"

#include <cstring>

#include "screen/control_indices.h"
#include "screen/control_table.h"

StoredTexts::StoredTexts() {
  int slot = 0;
  for (int control = 0; control < kControlCount; ++control) {
    slotOfControl_[control] = static_cast<signed char>(IsNumericEntryField(control) ? slot++ : -1);
  }
}

int StoredTexts::SlotOf(int control) const {
  return IsValidControl(control) ? slotOfControl_[control] : -1;
}

const char* StoredTexts::Get(int control) const {
  const int slot = SlotOf(control);
  return slot < 0 ? "" : texts_[slot];
}

void StoredTexts::Set(int control, const char* text) {
  const int slot = SlotOf(control);
  if (slot < 0 || text == nullptr) return;
  char* stored = texts_[slot];
  if (stored == text) return;
  std::size_t i = 0;
  for (; i + 1 < kStoredTextCapacity && text[i] != '\0'; ++i) stored[i] = text[i];
  stored[i] = '\0';
}

namespace {

// One more than any text that can pass a mask, so that a longer text is
// still seen as too long after the read cuts it.
constexpr std::size_t kFieldTextCapacity = kStoredTextCapacity + 1;

// The address field: digits and the capitals A to F, at most the 7 characters
// of AddressText. A valid text, whatever its length, becomes AddressText at
// once; anything else brings AddressText back into the field.
void CheckHexadecimalMask(EntryFieldContext& context, const char* text, std::size_t length) {
  bool valid = length < kAddressTextCapacity;
  for (std::size_t i = 0; valid && i < length; ++i) valid = IsAddressDigit(text[i]);
  if (valid) {
    context.address.Set(text);
    return;
  }
  char address[kAddressTextCapacity];
  context.address.Copy(address);
  context.controls.SetText(ctl::kAddressField, address);
}

// The masks of the 26 numeric fields come with the operator panels.
void CheckNumericMask(EntryFieldContext& context, int field, const char* text, std::size_t length) {
  static_cast<void>(context);
  static_cast<void>(field);
  static_cast<void>(text);
  static_cast<void>(length);
}

}  // namespace

void CheckFieldText(EntryFieldContext& context, int field) {
  const bool checked = field == ctl::kAddressField || IsNumericEntryField(field);
  if (!checked || !context.connect.IsSet()) return;
  char text[kFieldTextCapacity];
  const std::size_t length = context.controls.GetText(field, text, sizeof text);
  if (length == 0) return;
  if (field == ctl::kAddressField) {
    CheckHexadecimalMask(context, text, length);
  } else {
    CheckNumericMask(context, field, text, length);
  }
}

void RestoreFieldText(EntryFieldContext& context, int field) {
  if (!IsNumericEntryField(field) || !context.connect.IsSet()) return;
  // A copy: the check that the new text runs may store into the same slot.
  char stored[kStoredTextCapacity];
  std::strncpy(stored, context.stored.Get(field), sizeof stored - 1);
  stored[sizeof stored - 1] = '\0';
  context.controls.SetText(field, stored);
}
