#include "panels/address_text.h"

#include <cstring>

#include "panels/text_scan.h"

std::uint8_t SlaveAddressByte(const char* text, std::size_t capacity) {
  if (text == nullptr) return 0;
  TextScan scan{text, capacity};
  scan.SkipBlanks();
  const bool negative = scan.TakeSign();
  // strtol with base 16 also takes a "0x" prefix, when a hex digit follows it.
  if (scan.Peek() == '0' && (scan.Peek(1) == 'x' || scan.Peek(1) == 'X') &&
      HexDigitValue(scan.Peek(2)) >= 0) {
    scan.Advance(2);
  }
  // Only the low eight bits are kept, so unsigned wrap-around is harmless.
  std::uint32_t value = 0;
  for (int digit = HexDigitValue(scan.Peek()); digit >= 0; digit = HexDigitValue(scan.Peek())) {
    value = value * 16u + static_cast<std::uint32_t>(digit);
    scan.Advance(1);
  }
  if (negative) value = 0u - value;
  return static_cast<std::uint8_t>(value & 0xFFu);
}

void AddressText::Set(const char* text) {
  char bytes[kAddressTextCapacity] = {};
  if (text != nullptr) {
    for (std::size_t i = 0; i + 1 < kAddressTextCapacity && text[i] != '\0'; ++i) {
      bytes[i] = text[i];
    }
  }
  // The text is zero-terminated within its 7 characters here, so the parse
  // never reads the byte it fills.
  bytes[kAddressTextCapacity - 1] =
      static_cast<char>(SlaveAddressByte(bytes, kAddressTextCapacity - 1));
  std::uint64_t word = 0;
  static_assert(sizeof word == kAddressTextCapacity, "the text fills one atomic word");
  std::memcpy(&word, bytes, sizeof word);
  bytes_.store(word);
}

void AddressText::Copy(char out[kAddressTextCapacity]) const {
  const std::uint64_t word = bytes_.load();
  std::memcpy(out, &word, sizeof word);
  out[kAddressTextCapacity - 1] = '\0';
}

bool AddressText::IsEmpty() const {
  char bytes[kAddressTextCapacity];
  Copy(bytes);
  return bytes[0] == '\0';
}

std::uint8_t AddressText::Byte() const {
  const std::uint64_t word = bytes_.load();
  char bytes[kAddressTextCapacity];
  std::memcpy(bytes, &word, sizeof word);
  return static_cast<std::uint8_t>(bytes[kAddressTextCapacity - 1]);
}
