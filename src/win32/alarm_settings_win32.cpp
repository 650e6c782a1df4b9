/*
 * Keeps one yes/no choice as a string in the settings store, opening the key for each call and
 * closing it again; when the key does not open, a read gives false and a write does nothing.
 */
#include "win32/alarm_settings_win32.h"

#include <cstdint>

bool ReadAlarmListOpensItself(SettingsStore& settings) {
  if (settings.OpenKey() != SettingsOutcome::Ok) return false;
  std::uint8_t value[8] = {};
  std::size_t length = 0;
  const SettingsOutcome outcome =
      settings.ReadValue(kAlarmListOpensValue, value, sizeof value, &length);
  settings.CloseKey();
  // "1", with or without its zero byte.
  return outcome == SettingsOutcome::Ok && length >= 1 && value[0] == '1' &&
         (length == 1 || value[1] == '\0');
}

void WriteAlarmListOpensItself(SettingsStore& settings, bool on) {
  if (settings.OpenKey() != SettingsOutcome::Ok) return;
  settings.WriteString(kAlarmListOpensValue, on ? "1" : "0");
  settings.CloseKey();
}
