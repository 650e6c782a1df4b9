// Where the session records go: the registry value "RecordFolder" under the
// program's key, or else ORB\records in the user's local application data;
// a UTF-8 path. A string or an expandable string (its variables expanded);
// a value of another type is refused and the default stands.
#pragma once
#include <string>

#include "connection/settings_store.h"

std::string RecordFolderSetting(SettingsStore& settings);
