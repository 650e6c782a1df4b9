// The simulator's values by name, for the set and get commands: measured
// values, switches and every named holding register.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sim_state.h"

namespace regsim {

enum class ValueType : std::uint8_t { kFloat, kInteger };

struct NamedValue {
  const char* name;
  ValueType type;
  // A holding register (a float takes it and the next), or 0 for a value
  // reached through get and set.
  std::uint16_t address;
  double min;  // integers only
  double max;
  double (*get)(const SimState&);
  void (*set)(SimState&, double);
};

// Null when no value has this name.
const NamedValue* FindNamedValue(const char* name);

double ReadNamedValue(const SimState& state, const NamedValue& value);
// The number must be in range for an integer value (the caller checks).
void WriteNamedValue(SimState& state, const NamedValue& value, double number);

// A number of the command line as a float, defined for every double:
// beyond the float range it rounds to the largest float or to infinity.
float NarrowToFloat(double number);

// All names, separated by blanks, for the help text; cut at the capacity.
void FormatNamedValueList(char* out, std::size_t capacity);

}  // namespace regsim
