// The entry fields whose stored texts the write requests carry, by the
// control index that RequestSources::StoredText takes. The window's own names
// for the same controls must agree (a unit test compares them).
#pragma once
#include <cstdint>

namespace request_field {

// Setpoints of the three automatic modes.
constexpr std::uint8_t kPaUpper = 35;  // P2В
constexpr std::uint8_t kPaLower = 36;  // P2Н
constexpr std::uint8_t kQaUpper = 37;
constexpr std::uint8_t kQaLower = 38;
constexpr std::uint8_t kQaFlow = 39;  // Qу
constexpr std::uint8_t kQmUpper = 40;
constexpr std::uint8_t kQmLower1 = 41;
constexpr std::uint8_t kQmLower2 = 42;
constexpr std::uint8_t kQmFlow = 43;

// Regulator parameters.
constexpr std::uint8_t kPressurePeriod = 100;
constexpr std::uint8_t kFlowPeriod = 101;
constexpr std::uint8_t kFailureDelay = 102;
constexpr std::uint8_t kDeltaP = 103;
constexpr std::uint8_t kP2Max = 104;
constexpr std::uint8_t kP2Min = 105;
constexpr std::uint8_t kValveArea = 106;
constexpr std::uint8_t kDeltaG = 107;
constexpr std::uint8_t kForcedMode = 108;
constexpr std::uint8_t kP1Range = 109;
constexpr std::uint8_t kP2Range = 110;
constexpr std::uint8_t kValve7Weight = 111;
constexpr std::uint8_t kValve8Weight = 112;

// Input-filter settings.
constexpr std::uint8_t kFilterFactor = 135;
constexpr std::uint8_t kFilterSequence = 137;
constexpr std::uint8_t kFilterTime = 139;
constexpr std::uint8_t kPtimeDivisor = 141;

}  // namespace request_field
