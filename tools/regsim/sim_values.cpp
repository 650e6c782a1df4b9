// The table of named values.
#include "sim_values.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace regsim {

// NaN and the infinities pass through the plain conversion, which is defined for them. Of the
// finite numbers, 1e39 becomes infinity, -1e39 negative infinity, and 3.4028235e38, just above the
// largest float, becomes the largest float.
float NarrowToFloat(double number) {
  // Beyond the float range the conversion is undefined in C++: round as
  // IEEE 754 does, from half an ulp above the largest float on to infinity,
  // below it to the largest float.
  constexpr double kLargestFloat = static_cast<double>(std::numeric_limits<float>::max());
  // Halfway between the largest float, 0x1.fffffep127, and 2^128, the next value if the exponent
  // had no limit. The tie itself goes to infinity, hence the >= below.
  constexpr double kOverflowThreshold = 0x1.ffffffp127;
  const double magnitude = std::fabs(number);
  if (std::isfinite(number) && magnitude > kLargestFloat) {
    const float rounded = magnitude >= kOverflowThreshold ? std::numeric_limits<float>::infinity()
                                                          : std::numeric_limits<float>::max();
    return number < 0 ? -rounded : rounded;
  }
  return static_cast<float>(number);
}

namespace {

// For the integer types the fraction is cut off, so 3.7 is stored as 3. A number outside T makes
// this cast undefined, so the limits in the table must be checked before a setter runs.
template <typename T>
T As(double number) {
  return static_cast<T>(number);
}

// Floats take the route that is defined for every double, which is why the float rows of the table
// need no limits.
template <>
float As<float>(double number) {
  return NarrowToFloat(number);
}

// Limits that match the width of the field a setter casts to; a row with a wider limit than its
// field would let an undefined cast through.
constexpr double kU8 = 255;
constexpr double kU16 = 65535;
constexpr ValueType kF = ValueType::kFloat;
constexpr ValueType kI = ValueType::kInteger;

// Register values take the 16-bit range either way: 65535 or -1 give FFFFh.
constexpr double kRegMin = -32768;

// A row has either both accessors and address 0, or an address and two null accessors. Reading
// tests only get and writing only set, so a row with just one of them would read and write
// different places. The zeros in the limits of float rows are placeholders, not a range. Setting
// p1 or tg also moves the level that the plant keeps the value around. Names must be unique, since
// the search stops at the first match, and the order here is the order of the help text.
const NamedValue kNamedValues[] = {
    {"p1", kF, 0, 0, 0, [](const SimState& s) -> double { return s.m.p1; },
     [](SimState& s, double v) { s.m.p1 = s.levels.p1 = As<float>(v); }},
    {"p2", kF, 0, 0, 0, [](const SimState& s) -> double { return s.m.p2; },
     [](SimState& s, double v) { s.m.p2 = As<float>(v); }},
    {"tg", kF, 0, 0, 0, [](const SimState& s) -> double { return s.m.tg; },
     [](SimState& s, double v) { s.m.tg = s.levels.tg = As<float>(v); }},
    {"q", kF, 0, 0, 0, [](const SimState& s) -> double { return s.m.q; },
     [](SimState& s, double v) { s.m.q = As<float>(v); }},
    {"svrl_calc", kI, 0, 0, kU16, [](const SimState& s) -> double { return s.m.svrl_calc; },
     [](SimState& s, double v) { s.m.svrl_calc = As<std::uint16_t>(v); }},
    {"svrl_act", kI, 0, 0, kU16, [](const SimState& s) -> double { return s.m.svrl_act; },
     [](SimState& s, double v) { s.m.svrl_act = As<std::uint16_t>(v); }},
    {"step_pct", kI, 0, 0, kU8, [](const SimState& s) -> double { return s.m.step_pct; },
     [](SimState& s, double v) { s.m.step_pct = As<std::uint8_t>(v); }},
    {"failure", kI, 0, 0, kU8, [](const SimState& s) -> double { return s.m.failure; },
     [](SimState& s, double v) { s.m.failure = As<std::uint8_t>(v); }},
    {"valves", kI, 0, 0, kU8, [](const SimState& s) -> double { return s.m.valves; },
     [](SimState& s, double v) { s.m.valves = As<std::uint8_t>(v); }},
    {"battery", kF, 0, 0, 0, [](const SimState& s) -> double { return s.m.battery; },
     [](SimState& s, double v) { s.m.battery = As<float>(v); }},
    // Any code, so that the terminal can be shown modes it must not act on.
    {"mode", kI, 0, 0, kU8, [](const SimState& s) -> double { return s.m.mode; },
     [](SimState& s, double v) { s.m.mode = As<std::uint8_t>(v); }},
    {"mains", kI, 0, 0, 1, [](const SimState& s) -> double { return s.mains; },
     [](SimState& s, double v) { s.mains = As<std::uint8_t>(v); }},
    {"pa_p2v", kF, reg::kPaP2Upper, 0, 0, nullptr, nullptr},
    {"pa_p2n", kF, reg::kPaP2Lower, 0, 0, nullptr, nullptr},
    {"qa_p2v", kF, reg::kQaP2Upper, 0, 0, nullptr, nullptr},
    {"qa_p2n", kF, reg::kQaP2Lower, 0, 0, nullptr, nullptr},
    {"qa_q", kF, reg::kQaFlow, 0, 0, nullptr, nullptr},
    {"qm_p2v", kF, reg::kQmP2Upper, 0, 0, nullptr, nullptr},
    {"qm_p2n1", kF, reg::kQmP2Lower1, 0, 0, nullptr, nullptr},
    {"qm_p2n2", kF, reg::kQmP2Lower2, 0, 0, nullptr, nullptr},
    {"qm_q", kF, reg::kQmFlow, 0, 0, nullptr, nullptr},
    {"p2max", kF, reg::kP2Max, 0, 0, nullptr, nullptr},
    {"p2min", kF, reg::kP2Min, 0, 0, nullptr, nullptr},
    {"deltap", kF, reg::kDeltaP, 0, 0, nullptr, nullptr},
    {"valve1_area", kF, reg::kValve1Area, 0, 0, nullptr, nullptr},
    {"forced_d", kF, reg::kForcedModeD, 0, 0, nullptr, nullptr},
    {"period_p", kI, reg::kPeriodP, kRegMin, kU16, nullptr, nullptr},
    {"period_q", kI, reg::kPeriodQ, kRegMin, kU16, nullptr, nullptr},
    {"failure_delay", kI, reg::kFailureDelay, kRegMin, kU16, nullptr, nullptr},
    {"deltag", kI, reg::kDeltaG, kRegMin, kU16, nullptr, nullptr},
    {"range_p1", kI, reg::kRangeP1, kRegMin, kU16, nullptr, nullptr},
    {"range_p2", kI, reg::kRangeP2, kRegMin, kU16, nullptr, nullptr},
    {"weight7", kI, reg::kWeight7, kRegMin, kU16, nullptr, nullptr},
    {"weight8", kI, reg::kWeight8, kRegMin, kU16, nullptr, nullptr},
    {"filter", kI, reg::kFilterSwitch, kRegMin, kU16, nullptr, nullptr},
    {"filter_seq", kI, reg::kFilterSeq, kRegMin, kU16, nullptr, nullptr},
    {"filter_time", kI, reg::kFilterTime, kRegMin, kU16, nullptr, nullptr},
    {"ptime_div", kI, reg::kPtimeDiv, kRegMin, kU16, nullptr, nullptr},
    {"filter_f", kF, reg::kFilterF, 0, 0, nullptr, nullptr},
};

}  // namespace

// The match is exact, including case. The result points into a table that lives as long as the
// program, so callers may keep it and must not free it.
const NamedValue* FindNamedValue(const char* name) {
  for (const NamedValue& value : kNamedValues) {
    if (std::strcmp(value.name, name) == 0) return &value;
  }
  return nullptr;
}

double ReadNamedValue(const SimState& state, const NamedValue& value) {
  // Accessors go first: a row that has them carries address 0, which is no holding register and
  // would read as 0.
  if (value.get != nullptr) return value.get(state);
  if (value.type == ValueType::kFloat) return HoldingFloat(state, value.address);
  // Registers read back unsigned, so a value written as -1 is shown as 65535.
  return HoldingRegister(state, value.address);
}

void WriteNamedValue(SimState& state, const NamedValue& value, double number) {
  if (value.set != nullptr) {
    value.set(state, number);
  } else if (value.type == ValueType::kFloat) {
    SetHoldingFloat(state, value.address, NarrowToFloat(number));
  } else {
    // Goes through a signed 32-bit integer because converting a negative double straight to an
    // unsigned type is undefined. -1 becomes FFFFFFFFh and then FFFFh, the same register value as
    // 65535; -32768 becomes 8000h.
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(number));
    SetHoldingRegister(state, value.address, static_cast<std::uint16_t>(bits));
  }
}

void FormatNamedValueList(char* out, std::size_t capacity) {
  // With no capacity there is no room even for the terminator written at the end.
  if (capacity == 0) return;
  std::size_t used = 0;
  for (const NamedValue& value : kNamedValues) {
    const std::size_t length = std::strlen(value.name);
    // The 2 covers the blank and the terminator. The first name is charged for a blank it does not
    // get, so "p1" needs a capacity of 4. Stopping at the first name that does not fit keeps names
    // whole and the list a plain beginning of the table.
    if (used + length + 2 > capacity) break;
    if (used > 0) out[used++] = ' ';
    std::memcpy(out + used, value.name, length);
    used += length;
  }
  out[used] = '\0';
}

}  // namespace regsim
