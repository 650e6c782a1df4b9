// Modbus RTU frame pieces: checksum and value encodings.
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
