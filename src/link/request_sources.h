// The values a request carries: the slave address byte and, for a multiple
// write, its floats and 16-bit registers in wire order. The link builds
// frames from these values only; where they come from is the caller's.
#pragma once
#include <cstdint>

#include "link/request_kind.h"

// What one value of a multiple write is on the wire.
enum class ValueType : std::uint8_t {
  None,   // no value: the field has none (sent as zero)
  Float,  // two registers, single precision
  Int16,  // one register
};

struct RequestValue {
  ValueType type = ValueType::None;
  float real = 0.0f;       // of a Float
  std::uint16_t word = 0;  // of an Int16
};

constexpr int kMaxRequestValues = 13;

struct RequestValues {
  std::uint8_t address = 0;
  // The values of a multiple write in wire order; none for any other kind.
  int count = 0;
  RequestValue values[kMaxRequestValues] = {};
};

// Gives the values of a request of `kind` at the moment it is queued.
class RequestSources {
 public:
  virtual ~RequestSources() = default;
  virtual RequestValues ValuesOf(RequestKind kind) const = 0;
};
