/*
 * Keeps the last accepted text of each numeric field with the value parsed from it, and moves
 * texts between that store and the controls. A typed text passes through CheckFieldText and its
 * mask; a controller's text passes through ShowReadBack, which stores before it shows, because
 * showing it runs the check again. ValuesOf fills a request from the values parsed at storing
 * time, so it never reads the controls. Without the connect flag, texts are neither checked,
 * stored nor restored here.
 */
#include "panels/entry_fields.h"

#include <cstring>

#include "panels/write_values.h"
#include "screen/control_indices.h"
#include "screen/control_table.h"

// Numbers the numeric fields from 0 in control order and gives the others -1. The text arrays have
// kNumericFieldCount slots, so IsNumericEntryField must not accept more controls than that.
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

namespace {

void CopyBounded(char* to, const char* from) {
  if (to == from) return;
  std::size_t i = 0;
  for (; i + 1 < kStoredTextCapacity && from[i] != '\0'; ++i) to[i] = from[i];
  to[i] = '\0';
}

}  // namespace

void StoredTexts::Set(int control, const char* text) {
  const int slot = SlotOf(control);
  if (slot < 0 || text == nullptr) return;
  CopyBounded(texts_[slot], text);
  // Parsed from the stored copy, not from the argument, so text and value agree even when the copy
  // was cut.
  values_[slot] = FieldValueOfText(control, texts_[slot], kStoredTextCapacity);
  // An empty text leaves the last "nan" in place, so RevertText still has something to show.
  if (text[0] != '\0') notANumber_[slot][0] = '\0';
}

void StoredTexts::SetNotANumber(int control, const char* text) {
  const int slot = SlotOf(control);
  if (slot < 0 || text == nullptr) return;
  texts_[slot][0] = '\0';
  values_[slot] = RequestValue{};
  CopyBounded(notANumber_[slot], text);
}

const char* StoredTexts::RevertText(int control) const {
  const int slot = SlotOf(control);
  if (slot < 0) return "";
  return texts_[slot][0] != '\0' ? texts_[slot] : notANumber_[slot];
}

RequestValue StoredTexts::Value(int control) const {
  const int slot = SlotOf(control);
  return slot < 0 ? RequestValue{} : values_[slot];
}

const char* StoredTexts::ReadBack(int control) const {
  const int slot = SlotOf(control);
  return slot < 0 ? "" : readBacks_[slot];
}

void StoredTexts::SetReadBack(int control, const char* text) {
  const int slot = SlotOf(control);
  if (slot < 0 || text == nullptr) return;
  CopyBounded(readBacks_[slot], text);
}

void StoredTexts::ForgetReadBacks() {
  for (auto& text : readBacks_) text[0] = '\0';
}

RequestValues FieldTextSources::ValuesOf(RequestKind kind) const {
  RequestValues values;
  values.address = address_.Byte();
  int fields[kMaxRequestValues];
  // FieldsOfWrite decides the order too: value i of the request belongs to fields[i].
  values.count = FieldsOfWrite(kind, fields, kMaxRequestValues);
  for (int i = 0; i < values.count; ++i) values.values[i] = stored_.Value(fields[i]);
  return values;
}

namespace {

// One more than any text that can pass a mask, so that a longer text is
// still seen as too long after the read cuts it.
constexpr std::size_t kFieldTextCapacity = kStoredTextCapacity + 1;

bool IsReadBackOf(const EntryFieldContext& context, int field, const char* text) {
  return context.readBack.field == field && context.readBack.text != nullptr &&
         std::strcmp(context.readBack.text, text) == 0;
}

}  // namespace

void CheckFieldText(EntryFieldContext& context, int field) {
  const bool checked = field == ctl::kAddressField || IsNumericEntryField(field);
  if (!checked || !context.connect.IsSet()) return;
  char text[kFieldTextCapacity];
  const std::size_t length = context.controls.GetText(field, text, sizeof text);
  // A read-back being shown arrives here as well; without this exit the mask would revert one it
  // does not accept, such as "-12.50" in a digits-only field.
  if (length == 0 || IsReadBackOf(context, field, text)) return;
  const bool address = field == ctl::kAddressField;
  char addressText[kAddressTextCapacity];
  if (address) context.address.Copy(addressText);
  const char* stored = address ? addressText : context.stored.RevertText(field);
  // With the point at position 2, "123" comes back shown and stored as "12.3". Setting that text
  // runs this check once more, which finds it equal to the stored one and changes nothing.
  const MaskOutcome outcome = ApplyFieldMask(field, stored, text);
  // Stored first: the check that the new text runs then finds it stored.
  if (std::strcmp(outcome.stored, stored) != 0) {
    if (address) {
      context.address.Set(outcome.stored);
    } else {
      context.stored.Set(field, outcome.stored);
    }
  }
  // The operator types on behind a text the check has put in.
  if (std::strcmp(outcome.shown, text) != 0) {
    context.controls.SetText(field, outcome.shown);
    context.controls.PlaceCaretAtEnd(field);
  }
}

// The digits flag turns away "", "-" and "."; "5." and ".5" pass, "+5" and "1e5" do not.
bool IsDecimalNumberText(const char* text) {
  if (text == nullptr) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; text[i] != '\0'; ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

void ShowReadBack(EntryFieldContext& context, int field, const char* text) {
  if (!IsNumericEntryField(field) || text == nullptr) return;
  if (context.readBackObserver != nullptr) {
    const bool number = IsDecimalNumberText(text);
    // Against an empty stored text, only a complete text that the mask takes unchanged comes back
    // as stored; a valid beginning leaves it empty and is reported too.
    if (!number || std::strcmp(ApplyFieldMask(field, "", text).stored, text) != 0) {
      context.readBackObserver->ReadBackRefused(field, text, number);
    }
  }
  if (context.connect.IsSet()) {
    context.stored.SetReadBack(field, text);
    if (!IsDecimalNumberText(text)) {
      context.stored.SetNotANumber(field, text);
    } else if (std::strlen(text) < kStoredTextCapacity) {
      // A number too long for the buffer is not cut into a different one: the earlier stored text
      // and value stay.
      context.stored.Set(field, text);
    }
  }
  const ReadBackInFlight before = context.readBack;
  // Must be set before SetText, whose check compares against it, and put back afterwards so that
  // no pointer to the caller's text remains.
  context.readBack = {field, text};
  context.controls.SetText(field, text);
  context.readBack = before;
}

void RestoreFieldText(EntryFieldContext& context, int field) {
  if (!IsNumericEntryField(field) || !context.connect.IsSet()) return;
  // A copy: the check that the new text runs may store into the same slot.
  char stored[kStoredTextCapacity];
  std::strncpy(stored, context.stored.RevertText(field), sizeof stored - 1);
  stored[sizeof stored - 1] = '\0';
  context.controls.SetText(field, stored);
}
