#include "connection/registry_win32.h"

#include <cstring>
#include <limits>

#include "app/texts.h"

bool RegistrySettingsStore::OpenKey() {
  CloseKey();
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_LOCAL_MACHINE, texts::kSettingsKey, &key) != ERROR_SUCCESS) return false;
  key_ = key;
  return true;
}

void RegistrySettingsStore::CloseKey() {
  HKEY key = key_;
  key_ = nullptr;
  if (key != nullptr) RegCloseKey(key);
}

bool RegistrySettingsStore::ReadValue(const char* name, std::uint8_t* buffer, std::size_t capacity,
                                      std::size_t* length) {
  if (length != nullptr) *length = 0;
  if (key_ == nullptr || buffer == nullptr) return false;
  if (capacity > std::numeric_limits<DWORD>::max()) capacity = std::numeric_limits<DWORD>::max();
  // The value is read whatever its type, with the buffer's size given to the
  // system. A value that does not fit gives ERROR_MORE_DATA and counts as not
  // read; the buffer's content is then undefined, so it is cleared. The bytes
  // are taken as delivered, with no zero byte assumed at their end.
  DWORD size = static_cast<DWORD>(capacity);
  const LONG result = RegQueryValueExA(key_, name, nullptr, nullptr, buffer, &size);
  if (result != ERROR_SUCCESS || size > capacity) {
    std::memset(buffer, 0, capacity);
    return false;
  }
  if (length != nullptr) *length = size;
  return true;
}

bool RegistrySettingsStore::WriteString(const char* name, const char* text) {
  if (key_ == nullptr || text == nullptr) return false;
  const std::size_t bytes = std::strlen(text) + 1;
  if (bytes > std::numeric_limits<DWORD>::max()) return false;
  return RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>(bytes)) == ERROR_SUCCESS;
}
