// CRC-16/MODBUS the plain way (reflected polynomial A001h, bit by bit): the
// reference that the table-driven FrameCrc is checked and measured against.
#pragma once
#include <cstddef>
#include <cstdint>

inline std::uint16_t BitwiseCrc16Modbus(const std::uint8_t* bytes, std::size_t count) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < count; ++i) {
    crc = static_cast<std::uint16_t>(crc ^ bytes[i]);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1u) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001u)
                       : static_cast<std::uint16_t>(crc >> 1);
    }
  }
  return crc;
}

// FrameCrc's order: the low byte of the CRC value (first on the wire) high.
inline std::uint16_t WireOrderCrc(std::uint16_t crcValue) {
  return static_cast<std::uint16_t>((crcValue << 8) | (crcValue >> 8));
}
