// What the request catalogue reads when it builds a frame: the controller
// address text and the stored texts of the entry fields, without knowing
// anything of the user interface that keeps them.
#pragma once
#include <cstddef>

constexpr std::size_t kAddressTextCapacity = 8;  // 7 characters and the zero byte

class RequestSources {
 public:
  virtual ~RequestSources() = default;
  // The whole address text of this moment, zero-terminated, never torn.
  virtual void CopyAddressText(char out[kAddressTextCapacity]) const = 0;
  // The stored text of entry field `control` (35..43, 100..112, 135, 137,
  // 139, 141); never null, empty when nothing has been stored.
  virtual const char* StoredText(int control) const = 0;
};
