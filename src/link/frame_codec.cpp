// The wire encodings of registers and floats.
#include "link/frame_codec.h"

#include <cstring>

// The low register goes first, each register high byte first: 1.0f has the bits 3F800000 and is
// sent as 00 00 3F 80.
void EncodeFloat(float value, std::uint8_t out[4]) {
  std::uint32_t pattern = 0;
  // Copying the bytes gets at the float's bits without the aliasing trouble of a pointer cast.
  std::memcpy(&pattern, &value, sizeof pattern);
  out[0] = static_cast<std::uint8_t>(pattern >> 8);
  out[1] = static_cast<std::uint8_t>(pattern);
  out[2] = static_cast<std::uint8_t>(pattern >> 24);
  out[3] = static_cast<std::uint8_t>(pattern >> 16);
}

float DecodeFloat(const std::uint8_t in[4]) {
  const std::uint32_t pattern = (static_cast<std::uint32_t>(in[2]) << 24) |
                                (static_cast<std::uint32_t>(in[3]) << 16) |
                                (static_cast<std::uint32_t>(in[0]) << 8) | in[1];
  float value = 0.0f;
  std::memcpy(&value, &pattern, sizeof value);
  return value;
}

void EncodeInt16(std::int32_t value, std::uint8_t out[2]) {
  const std::uint32_t bits = static_cast<std::uint32_t>(value);  // two's complement, defined
  out[0] = static_cast<std::uint8_t>(bits >> 8);
  out[1] = static_cast<std::uint8_t>(bits);
}

// The result is unsigned: -2 sent as FF FE comes back as 65534, and a caller that wants a signed
// value must convert it.
std::uint16_t DecodeInt16(const std::uint8_t in[2]) {
  return static_cast<std::uint16_t>((in[0] << 8) | in[1]);
}
