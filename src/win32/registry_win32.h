// The settings seam over one registry key, SOFTWARE\Velmora\ORB under a
// hive (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER), opened for every read and
// write and closed right after: for reading and writing where that is
// allowed (created when missing), else for reading only. The W functions
// carry the texts: a string value crosses the seam in code page 1251, like
// the program's other texts (the phone book, the address, the modem values),
// or in UTF-8 for a path ("RecordFolder"), an expandable string expanded
// when asked (ExpandEnvironmentStringsW); other types as stored. The
// system's errors become outcomes: ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND
// Missing; ERROR_ACCESS_DENIED AccessDenied; any other Failed.
#pragma once
#include <windows.h>

#include "connection/settings_store.h"

class RegistrySettingsStore final : public SettingsStore {
 public:
  explicit RegistrySettingsStore(HKEY hive) : hive_(hive) {}
  ~RegistrySettingsStore() override { CloseKey(); }
  RegistrySettingsStore(const RegistrySettingsStore&) = delete;
  RegistrySettingsStore& operator=(const RegistrySettingsStore&) = delete;

  SettingsOutcome OpenKey() override;
  void CloseKey() override;
  SettingsOutcome Read(const char* name, std::uint8_t* buffer, std::size_t capacity,
                       std::size_t* length, SettingsType* type, bool expandVariables) override;
  SettingsOutcome WriteString(const char* name, const char* text) override;

 private:
  HKEY hive_;
  HKEY key_ = nullptr;
};
