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

inline bool IsValidRequestKind(int code) {
  return code >= 1 && code <= kRequestKindCount;
}

// The short name of a request kind: "RemoteConnect", "ReadRefs", ...; "?"
// for a code that names none. From the kind's row of the catalogue.
const char* RequestKindName(RequestKind kind);
