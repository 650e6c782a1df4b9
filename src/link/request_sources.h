// What the request catalogue reads when it builds a frame: the slave address
// byte and the stored texts of the entry fields, without knowing anything of
// the user interface that keeps them.
#pragma once
#include <cstdint>

class RequestSources {
 public:
  virtual ~RequestSources() = default;
  // The slave address byte of this moment, read from the address text when
  // that was set.
  virtual std::uint8_t AddressByte() const = 0;
  // The stored text of entry field `control` (35..43, 100..112, 135, 137,
  // 139, 141); never null, empty when nothing has been stored.
  virtual const char* StoredText(int control) const = 0;
};
