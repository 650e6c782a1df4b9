/*
 * Keeps one yes-or-no choice in the settings store as the text "1" or "0"; each call opens the key
 * and closes it again.
 */
#include "app/alarm_settings.h"

#include <cstring>

bool ReadAlarmListOpensItself(SettingsStore& settings) {
  if (settings.OpenKey() != SettingsOutcome::Ok) return false;
  char value[8] = {};
  const SettingsOutcome outcome =
      settings.ReadText(kAlarmListOpensValue, value, sizeof value, nullptr);
  // Closed before the outcome is looked at, so after a failed read too.
  settings.CloseKey();
  return outcome == SettingsOutcome::Ok && std::strcmp(value, "1") == 0;
}

void WriteAlarmListOpensItself(SettingsStore& settings, bool on) {
  if (settings.OpenKey() != SettingsOutcome::Ok) return;
  settings.WriteString(kAlarmListOpensValue, on ? "1" : "0");
  settings.CloseKey();
}
