// AddressText: the controller address text, normally two hexadecimal digits,
// at most 7 characters. The interface thread replaces it as a whole; the poll
// thread copies it when it queues a request and never sees a torn text.
#pragma once
#include <atomic>
#include <cstdint>

#include "link/request_sources.h"

// The characters of an address text as the operator types it: the digits
// and the capitals A to F.
inline bool IsAddressDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

class AddressText {
 public:
  // Takes the first 7 characters of `text` at most; null empties it.
  void Set(const char* text);
  // The whole text of this moment, zero-terminated.
  void Copy(char out[kAddressTextCapacity]) const;
  bool IsEmpty() const;

 private:
  // The 8 bytes of the text, the last always zero, in one atomic word.
  std::atomic<std::uint64_t> bytes_{0};
};
