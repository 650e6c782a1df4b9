// The controller address: SlaveAddressByte against an independent reading
// of the strtol(text, nullptr, 16) rules (low 8 bits, wrapping), and
// AddressText keeping the first 7 characters whole.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "panels/address_text.h"

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads sign, prefix and digits by hand; text without digits gives 0, and reading stops at the
// first character that is not a hex digit.
std::uint8_t ReferenceAddress(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::strchr(" \t\n\v\f\r", text[i]) != nullptr && text[i] != '\0') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The prefix is skipped only when a hex digit follows it: "0x1F" reads as 1F, while "0xg" stops
  // at the x and gives 0.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      Hex(text[i + 2]) >= 0) {
    i += 2;
  }
  unsigned value = 0;
  // Masking at each digit keeps the low byte however long the text: "1FF" goes 01, 1F, FF.
  for (; i < text.size() && Hex(text[i]) >= 0; ++i)
    value = (value * 16u + unsigned(Hex(text[i]))) & 0xFFu;
  // Negation wraps modulo 256, so "-1" gives FF and "-0" gives 0.
  return static_cast<std::uint8_t>(negative ? (0x100u - value) & 0xFFu : value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t capacity = data[0] % 12;
  // Copied without a terminator, so the parser has to stop at the limit by itself.
  const std::vector<char> exact(data + 1, data + size);
  const std::size_t limit = exact.size() < capacity ? exact.size() : capacity;
  std::string seen;
  for (std::size_t i = 0; i < limit && exact[i] != '\0'; ++i) seen.push_back(exact[i]);

  FUZZ_CHECK(SlaveAddressByte(exact.empty() ? nullptr : exact.data(), limit) ==
             (exact.empty() ? 0 : ReferenceAddress(seen)));

  AddressText address;
  const std::string whole(exact.begin(), exact.end());
  address.Set(whole.c_str());
  char copy[kAddressTextCapacity];
  address.Copy(copy);
  // Going through c_str() drops whatever follows an embedded zero byte, as Set sees it.
  const std::string expected = std::string(whole.c_str()).substr(0, kAddressTextCapacity - 1);
  FUZZ_CHECK(expected == copy);
  FUZZ_CHECK(address.IsEmpty() == expected.empty());
  return 0;
}
