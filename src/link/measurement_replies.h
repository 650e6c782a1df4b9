// The replies to ReadMeasurements and ReadPowerStatus, decoded into plain
// values. Pure functions: the bytes come from the poll thread, the values
// go to the measurement view and to the trends.
#pragma once
#include <cstdint>

constexpr std::uint32_t kMeasurementsReplyLength = 41;
constexpr std::uint32_t kPowerStatusReplyLength = 6;

struct Measurements {
  float p1 = 0;           // inlet pressure, кгс/см2
  float p2 = 0;           // outlet pressure, кгс/см2
  float temperature = 0;  // Tг, °C
  float flow = 0;         // Qи, thousands of nm3/h
  std::uint16_t svrlCalculated = 0;
  std::uint16_t svrlActual = 0;
  std::uint8_t stepPercent = 0;  // step-control percentage, shown in mode 2
  std::uint8_t failureCode = 0;  // 0: no failure
  std::uint8_t valveBits = 0;    // bit n - 1: coil of valve n is on
  float battery = 0;             // volts
  std::uint8_t mode = 0;         // control mode code
};

struct PowerStatus {
  std::uint8_t input = 0;  // the whole input byte; bit 0 is the mains input
};

// Values at their byte positions; the address, function code and byte count
// are not examined. False, and *out untouched, unless `length` is the
// reply's length.
bool DecodeMeasurements(const std::uint8_t* reply, std::uint32_t length, Measurements* out);
bool DecodePowerStatus(const std::uint8_t* reply, std::uint32_t length, PowerStatus* out);
