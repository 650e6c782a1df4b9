// Modbus RTU frame pieces: checksum, value encodings and the
// conversion of entry-field texts into the values a request carries.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr std::size_t kRequestFrameCapacity = 256;
constexpr std::size_t kReplyBufferCapacity = 255;

// CRC-16/MODBUS by the two published 256-entry tables. The high half of the
// result is the first checksum byte on the wire, the low half the second.
std::uint16_t FrameCrc(const std::uint8_t* bytes, std::size_t count);

// True when the last two bytes of a frame of `length` bytes carry the checksum
// of the bytes before them. Frames shorter than 2 bytes are never valid.
bool ReplyChecksumValid(const std::uint8_t* frame, std::size_t length);

// Single precision in the register-swapped order: bits 15..8, 7..0, 31..24, 23..16.
void EncodeFloat(float value, std::uint8_t out[4]);
float DecodeFloat(const std::uint8_t in[4]);

// One register, high byte first; only the low 16 bits of `value` are sent.
void EncodeInt16(std::int32_t value, std::uint8_t out[2]);
std::uint16_t DecodeInt16(const std::uint8_t in[2]);

// Field texts to values, like atof/atoi but always with the point as the
// decimal separator, whatever the locale. A text without a number gives 0.
// All stop at the first zero byte or after `capacity` characters.
//
// Decimal numbers only: blanks, sign, digits, point, exponent; no hex floats,
// no "inf" or "nan". Beyond the double range: infinity or zero, as atof.
double FieldTextToDouble(const char* text, std::size_t capacity);
// The double rounded to nearest, ties to even; beyond the float range the
// IEEE rounding gives the largest float or infinity.
float FieldTextToFloat(const char* text, std::size_t capacity);
// Saturates at the 32-bit range instead of atoi's undefined overflow.
std::int32_t FieldTextToInt(const char* text, std::size_t capacity);
