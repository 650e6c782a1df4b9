// The read-backs of the setpoints, the regulator parameters and the
// input-filter settings, and the echo of a filter switch write, decoded into
// plain values. Pure functions: the bytes come from the poll thread, the
// values go to the entry fields.
#pragma once
#include <cstdint>

constexpr std::uint32_t kRefsReplyLength = 41;
constexpr std::uint32_t kParametersReplyLength = 43;
constexpr std::uint32_t kFilterSettingsReplyLength = 15;
constexpr std::uint32_t kWriteEchoLength = 8;

// Holding registers 0025..0036, in the order of the fields 35..43.
struct SetpointRefs {
  float paUpper = 0;  // PA: P2В, P2Н
  float paLower = 0;
  float qaUpper = 0;  // QA: P2В, P2Н, Qу
  float qaLower = 0;
  float qaFlow = 0;
  float qmUpper = 0;  // QM: P2В, P2Н1, P2Н2, Qу
  float qmLower1 = 0;
  float qmLower2 = 0;
  float qmFlow = 0;
};

// Holding registers 0037..0049.
struct RegulatorParameters {
  float p2Max = 0;
  float p2Min = 0;
  float deltaP = 0;
  float valve1Area = 0;  // mm2
  float forcedModeD = 0;
  std::uint16_t pressurePeriod = 0;  // s
  std::uint16_t flowPeriod = 0;      // s
  std::uint16_t failureDelay = 0;    // s
  std::uint16_t deltaG = 0;          // % of valve 1's cross-section
  std::uint16_t p1Range = 0;
  std::uint16_t p2Range = 0;
  std::uint16_t valve7Weight = 0;
  std::uint16_t valve8Weight = 0;
  std::uint8_t filterSwitch = 0;  // low byte of 0049: 0 off, any other on
};

// Holding registers 004A..004E.
struct FilterSettings {
  std::uint16_t sequence = 0;      // "Filter seq."
  std::uint16_t time = 0;          // "Filter time"
  std::uint16_t ptimeDivisor = 0;  // "Ptime div."
  float factor = 0;                // "Коэфф. F"
};

// Values at their byte positions; the address, function code and byte count
// are not examined. False, and *out untouched, unless `length` is the
// reply's length.
bool DecodeRefs(const std::uint8_t* reply, std::uint32_t length, SetpointRefs* out);
bool DecodeParameters(const std::uint8_t* reply, std::uint32_t length, RegulatorParameters* out);
bool DecodeFilterSettings(const std::uint8_t* reply, std::uint32_t length, FilterSettings* out);
// The echo of WriteFilterSwitch: the low byte of the value written (byte 5).
bool DecodeFilterSwitchEcho(const std::uint8_t* reply, std::uint32_t length, std::uint8_t* out);
