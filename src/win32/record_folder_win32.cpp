#include "win32/record_folder_win32.h"
#include <windows.h>

#include <shlobj.h>

#include "records/record_folder.h"
#include "win32/wide_text.h"

namespace {
// More than any folder that fits a path (MAX_PATH UTF-16 units take at most
// three bytes a unit in UTF-8): a longer value is read cut to this, still too
// long, and so refused by the record writer rather than replaced.
constexpr std::size_t kFolderReadCapacity = 4 * MAX_PATH * 3;
}  // namespace

std::string RecordFolderSetting(SettingsStore& settings) {
  char value[kFolderReadCapacity + 1];
  std::size_t length = 0;
  if (settings.OpenKey() == SettingsOutcome::Ok) {
    // A value longer than the room is delivered in part (TooLong): it is
    // still the operator's folder.
    settings.ReadText(kRecordFolderValue, value, sizeof value, &length);
    settings.CloseKey();
  }
  if (length > 0) return std::string(value, length);
  // The user's local application data, in UTF-8 like every path of the core.
  wchar_t local[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local) != S_OK) return "records";
  return Utf8FromWide(local) + "\\ORB\\records";
}
