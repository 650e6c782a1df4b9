#include "panels/address_text.h"

#include <cstring>

void AddressText::Set(const char* text) {
  char bytes[kAddressTextCapacity] = {};
  if (text != nullptr) {
    for (std::size_t i = 0; i + 1 < kAddressTextCapacity && text[i] != '\0'; ++i) {
      bytes[i] = text[i];
    }
  }
  std::uint64_t word = 0;
  static_assert(sizeof word == kAddressTextCapacity, "the text fills one atomic word");
  std::memcpy(&word, bytes, sizeof word);
  bytes_.store(word);
}

void AddressText::Copy(char out[kAddressTextCapacity]) const {
  const std::uint64_t word = bytes_.load();
  std::memcpy(out, &word, sizeof word);
}

bool AddressText::IsEmpty() const {
  char bytes[kAddressTextCapacity];
  Copy(bytes);
  return bytes[0] == '\0';
}
