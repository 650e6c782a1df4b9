// The operator's choice that the alarm list opens by itself at a new alarm:
// the string value "AlarmListOpens" under the program's key, "1" for yes.
// Off when it is missing or holds anything else.
#pragma once
#include "connection/settings_store.h"

constexpr char kAlarmListOpensValue[] = "AlarmListOpens";

bool ReadAlarmListOpensItself(SettingsStore& settings);
void WriteAlarmListOpensItself(SettingsStore& settings, bool on);
