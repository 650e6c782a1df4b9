#include "win32/registry_win32.h"

#include <cstring>
#include <limits>
#include <vector>

#include "screen/texts.h"
#include "win32/shell_names.h"

namespace {
// Values longer than this are not read at all (the registry allows about 1 MB).
constexpr DWORD kLongestValueRead = 1u << 20;
}  // namespace

bool RegistrySettingsStore::OpenKey() {
  CloseKey();
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_LOCAL_MACHINE, shell_names::kSettingsKey, &key) != ERROR_SUCCESS) return false;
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
  // system. The bytes are taken as delivered, with no zero byte assumed at
  // their end.
  DWORD size = static_cast<DWORD>(capacity);
  const LONG result = RegQueryValueExA(key_, name, nullptr, nullptr, buffer, &size);
  if (result == ERROR_SUCCESS && size <= capacity) {
    if (length != nullptr) *length = size;
    return true;
  }
  // The system leaves the buffer undefined when the value does not fit: read
  // the whole value once more into room of its size and deliver its first
  // bytes, reporting that it did not fit.
  std::memset(buffer, 0, capacity);
  if (result != ERROR_MORE_DATA || size > kLongestValueRead) return false;
  std::vector<BYTE> whole(size);
  DWORD wholeSize = size;
  if (RegQueryValueExA(key_, name, nullptr, nullptr, whole.data(), &wholeSize) != ERROR_SUCCESS) {
    return false;
  }
  const std::size_t delivered = wholeSize < capacity ? wholeSize : capacity;
  std::memcpy(buffer, whole.data(), delivered);
  if (length != nullptr) *length = delivered;
  return false;
}

bool RegistrySettingsStore::WriteString(const char* name, const char* text) {
  if (key_ == nullptr || text == nullptr) return false;
  const std::size_t bytes = std::strlen(text) + 1;
  if (bytes > std::numeric_limits<DWORD>::max()) return false;
  return RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>(bytes)) == ERROR_SUCCESS;
}
