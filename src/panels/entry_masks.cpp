#include "panels/entry_masks.h"

#include <cstdint>
#include <cstring>

#include "panels/address_text.h"
#include "screen/control_table.h"
#include "screen/entry_field_table.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t BoundedLength(const char* text, std::size_t bound) {
  std::size_t length = 0;
  while (length < bound && text[length] != '\0') ++length;
  return length;
}

void CopyText(char out[kStoredTextCapacity], const char* text, std::size_t length) {
  if (length >= kStoredTextCapacity) length = kStoredTextCapacity - 1;
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// The verdict of a mask on a text.
enum class Verdict {
  Keep,    // a valid beginning: shown as typed, nothing stored
  Store,   // complete: the text becomes the stored text
  Revert,  // broken: the stored text comes back
  Insert,  // the point goes in before the character at the point's position
};

// Digits only, complete at `length` characters. With a largest value, a text
// that cannot end at or below it reverts as soon as it is typed: a shorter
// text counts as if filled up with zeros to the complete length.
Verdict CheckDigits(const char* text, std::size_t textLength, std::size_t length,
                    std::uint32_t largest) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < textLength; ++i) {
    if (!IsDigit(text[i])) return Verdict::Revert;
    if (largest > 0 && value <= largest)
      value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  if (largest > 0) {
    for (std::size_t i = textLength; i < length && value <= largest; ++i) value *= 10;
    if (value > largest) return Verdict::Revert;
  }
  return textLength >= length ? Verdict::Store : Verdict::Keep;
}

// Digits with the point at position `point`, complete at point + 3
// characters; any other character at the point's position makes the point
// be inserted before it.
Verdict CheckPointInserted(const char* text, std::size_t textLength, std::size_t point) {
  for (std::size_t i = 0; i < textLength; ++i) {
    if (i == point) {
      if (text[i] != '.') return IsDigit(text[i]) ? Verdict::Insert : Verdict::Revert;
    } else if (!IsDigit(text[i])) {
      return Verdict::Revert;
    }
  }
  return textLength >= point + 3 ? Verdict::Store : Verdict::Keep;
}

// Digits with the point, typed by the operator, at position `point`,
// complete at point + 2 characters. A text that reaches the point's position
// without the point there reverts, also a longer one that was pasted.
Verdict CheckPointTyped(const char* text, std::size_t textLength, std::size_t point) {
  for (std::size_t i = 0; i < textLength; ++i) {
    const bool valid = i == point ? text[i] == '.' : IsDigit(text[i]);
    if (!valid) return Verdict::Revert;
  }
  return textLength >= point + 2 ? Verdict::Store : Verdict::Keep;
}

Verdict CheckHexadecimal(const char* text, std::size_t textLength) {
  if (textLength >= kAddressTextCapacity) return Verdict::Revert;
  for (std::size_t i = 0; i < textLength; ++i) {
    if (!IsAddressDigit(text[i])) return Verdict::Revert;
  }
  return Verdict::Store;
}

std::size_t PointPosition(const char* pattern) {
  const char* point = std::strchr(pattern, '.');
  return point == nullptr ? 0 : static_cast<std::size_t>(point - pattern);
}

Verdict Check(const EntryFieldRow& row, const char* text, std::size_t textLength) {
  const char* pattern = ControlTableRow(row.control).text;
  switch (row.mask) {
    case FieldMask::Digits:
      return CheckDigits(text, textLength, std::strlen(pattern), row.largestValue);
    case FieldMask::PointInserted:
      return CheckPointInserted(text, textLength, PointPosition(pattern));
    case FieldMask::PointTyped:
      return CheckPointTyped(text, textLength, PointPosition(pattern));
    case FieldMask::Hexadecimal:
      return CheckHexadecimal(text, textLength);
    case FieldMask::None:
      break;
  }
  return Verdict::Keep;
}

}  // namespace

MaskOutcome ApplyFieldMask(int field, const char* stored, const char* text) {
  if (stored == nullptr) stored = "";
  if (text == nullptr) text = "";
  MaskOutcome outcome;
  const std::size_t storedLength = BoundedLength(stored, kStoredTextCapacity - 1);
  CopyText(outcome.stored, stored, storedLength);
  const std::size_t textLength = BoundedLength(text, kStoredTextCapacity);
  const EntryFieldRow* row = EntryFieldRowOf(field);
  Verdict verdict = Verdict::Keep;
  if (row != nullptr && textLength > 0 && std::strcmp(text, outcome.stored) != 0) {
    verdict = textLength >= kStoredTextCapacity ? Verdict::Revert : Check(*row, text, textLength);
  }
  switch (verdict) {
    case Verdict::Keep:
      CopyText(outcome.shown, text, textLength);
      break;
    case Verdict::Store:
      CopyText(outcome.shown, text, textLength);
      CopyText(outcome.stored, text, textLength);
      break;
    case Verdict::Revert:
      CopyText(outcome.shown, outcome.stored, storedLength);
      break;
    case Verdict::Insert: {
      // The digits before the point, the point and the digit that stood in
      // its place; whatever followed is dropped.
      const std::size_t point = PointPosition(ControlTableRow(field).text);
      char inserted[kStoredTextCapacity];
      std::memcpy(inserted, text, point);
      inserted[point] = '.';
      inserted[point + 1] = text[point];
      CopyText(outcome.shown, inserted, point + 2);
      CopyText(outcome.stored, inserted, point + 2);
      break;
    }
  }
  return outcome;
}
