// AddressText: the controller address text, normally two hexadecimal digits,
// at most 7 characters, and the slave address byte it stands for, read once
// when the text is set. The interface thread replaces both as a whole; a
// request built on any thread takes the byte and never sees a torn text.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr std::size_t kAddressTextCapacity = 8;  // 7 characters and the zero byte

// The characters of an address text as the operator types it: the digits
// and the capitals A to F.
inline bool IsAddressDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The controller address text read like strtol(text, nullptr, 16), low 8 bits:
// blanks, an optional sign (a minus negates), an optional 0x, hex digits.
// Longer digit strings wrap instead of saturating, so the last two digits
// always decide. Reads at most `capacity` characters, stopping at the first
// zero byte.
std::uint8_t SlaveAddressByte(const char* text, std::size_t capacity = kAddressTextCapacity);

class AddressText {
 public:
  // Takes the first 7 characters of `text` at most; null empties it.
  void Set(const char* text);
  // The whole text of this moment, zero-terminated.
  void Copy(char out[kAddressTextCapacity]) const;
  bool IsEmpty() const;
  // The slave address byte of the text of this moment.
  std::uint8_t Byte() const;

 private:
  // The 7 characters of the text (zero-padded) and, in the last byte, the
  // address byte read from them, in one atomic word.
  std::atomic<std::uint64_t> bytes_{0};
};
