// The outcomes by name in a test's failure message, in place of their bytes.
#pragma once
#include <ostream>

#include "connection/settings_store.h"
#include "link/device_outcome.h"

inline void PrintTo(DeviceOutcome outcome, std::ostream* out) {
  *out << DeviceOutcomeName(outcome);
}

inline void PrintTo(SettingsOutcome outcome, std::ostream* out) {
  *out << SettingsOutcomeName(outcome);
}
