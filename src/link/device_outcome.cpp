/*
 * Words device outcomes for the line log; a refusal line joins the device's name, the outcome's
 * short name and, when known, the system error.
 */
#include "link/device_outcome.h"

#include <cstdio>

const char* DeviceOutcomeName(DeviceOutcome outcome) {
  switch (outcome) {
    case DeviceOutcome::Ok:
      return "ok";
    case DeviceOutcome::Missing:
      return "missing";
    case DeviceOutcome::Busy:
      return "busy";
    case DeviceOutcome::OpenFailed:
      return "open failed";
    case DeviceOutcome::SettingsRefused:
      return "line settings refused";
    case DeviceOutcome::TimeoutsRefused:
      return "time-outs refused";
    case DeviceOutcome::StillHeld:
      return "link still held";
  }
  // Reached only by a value outside the enum, as each enumerator returns above.
  return "?";
}

void FormatDeviceRefusal(char* line, std::size_t capacity, const char* name, DeviceOutcome outcome,
                         std::uint32_t systemError) {
  if (capacity == 0) return;
  // Zero means no known error, so the bracketed part is left out.
  if (systemError != 0) {
    std::snprintf(line, capacity, "open %s: %s (system error %lu)", name != nullptr ? name : "",
                  DeviceOutcomeName(outcome), static_cast<unsigned long>(systemError));
    return;
  }
  std::snprintf(line, capacity, "open %s: %s", name != nullptr ? name : "",
                DeviceOutcomeName(outcome));
}
