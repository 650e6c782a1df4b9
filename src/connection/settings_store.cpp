/*
 * Turns the outcome of a settings step into a fixed short text for the log.
 */
#include "connection/settings_store.h"

const char* SettingsOutcomeName(SettingsOutcome outcome) {
  switch (outcome) {
    case SettingsOutcome::Ok:
      return "ok";
    case SettingsOutcome::Missing:
      return "missing";
    case SettingsOutcome::TooLong:
      return "too long";
    case SettingsOutcome::AccessDenied:
      return "access denied";
    case SettingsOutcome::Failed:
      return "failed";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}
