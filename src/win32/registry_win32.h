// The settings seam over the registry: HKEY_LOCAL_MACHINE\SOFTWARE\Velmora\ORB,
// opened (created when missing) for every read and write and closed right after.
#pragma once
#include <windows.h>

#include "connection/settings_store.h"

class RegistrySettingsStore final : public SettingsStore {
 public:
  ~RegistrySettingsStore() override { CloseKey(); }

  bool OpenKey() override;
  void CloseKey() override;
  bool ReadValue(const char* name, std::uint8_t* buffer, std::size_t capacity,
                 std::size_t* length) override;
  bool WriteString(const char* name, const char* text) override;

 private:
  HKEY key_ = nullptr;
};
