// The operator's choice that the alarm list opens by itself at a new alarm:
// the string value "AlarmListOpens" under the program's key, "1" for yes.
// Off when it is missing, holds anything else, or is of a type other than a
// string (which the status bar names once, like every setting of the
// terminal's own).
#pragma once
#include "connection/settings_store.h"

constexpr char kAlarmListOpensValue[] = "AlarmListOpens";

bool ReadAlarmListOpensItself(SettingsStore& settings);
void WriteAlarmListOpensItself(SettingsStore& settings, bool on);
