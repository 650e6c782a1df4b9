// The 16 kinds of request the terminal sends to the regulator's controller.
#pragma once
#include <cstdint>

enum class RequestKind : std::uint8_t {
  RemoteConnect = 1,
  WritePaRefs = 2,
  WriteQaRefs = 3,
  WriteQmRefs = 4,
  WriteRegime = 5,
  SvrlStepUp = 6,
  SvrlStepDown = 7,
  WriteValve = 8,
  ReadMeasurements = 9,
  ReadRefs = 10,
  ReadPowerStatus = 11,
  ReadParameters = 12,
  WriteParameters = 13,
  WriteFilterSwitch = 14,
  ReadFilterSettings = 15,
  WriteFilterSettings = 16,
};

constexpr int kRequestKindCount = 16;

inline bool IsValidRequestKind(int code) { return code >= 1 && code <= kRequestKindCount; }

// The short name of a request kind: "RemoteConnect", "ReadRefs", ...; "?"
// for a code that names none.
inline const char* RequestKindName(RequestKind kind) {
  static constexpr const char* kNames[kRequestKindCount + 1] = {
      "?",           "RemoteConnect",    "WritePaRefs",       "WriteQaRefs",
      "WriteQmRefs", "WriteRegime",      "SvrlStepUp",        "SvrlStepDown",
      "WriteValve",  "ReadMeasurements", "ReadRefs",          "ReadPowerStatus",
      "ReadParameters", "WriteParameters", "WriteFilterSwitch", "ReadFilterSettings",
      "WriteFilterSettings"};
  const int code = static_cast<int>(kind);
  return IsValidRequestKind(code) ? kNames[code] : kNames[0];
}
