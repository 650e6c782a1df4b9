#include "win32/registry_win32.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "records/record_folder.h"
#include "win32/shell_names.h"
#include "win32/wide_text.h"

namespace {
// Values longer than this are not read at all (the registry allows about 1 MB).
constexpr DWORD kLongestValueRead = 1u << 20;

// The values that hold a path, whose text crosses the seam in UTF-8.
bool HoldsPath(const char* name) {
  return std::strcmp(name, kRecordFolderValue) == 0;
}

bool IsStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The data of a value as the core takes it: a string's UTF-16 units (zeros
// included, a trailing odd byte dropped) in its text's code, other types as
// they are.
std::string SeamBytes(const char* name, DWORD type, const std::vector<BYTE>& data) {
  if (!IsStringType(type)) return std::string(data.begin(), data.end());
  std::wstring units(data.size() / sizeof(wchar_t), L'\0');
  if (!units.empty()) std::memcpy(&units[0], data.data(), units.size() * sizeof(wchar_t));
  return HoldsPath(name) ? Utf8FromWide(units) : Cp1251FromWide(units);
}

// What a registry function's error tells of the key or value.
SettingsOutcome OutcomeOf(LONG error) {
  switch (error) {
    case ERROR_SUCCESS:
      return SettingsOutcome::Ok;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return SettingsOutcome::Missing;
    case ERROR_ACCESS_DENIED:
      return SettingsOutcome::AccessDenied;
    default:
      return SettingsOutcome::Failed;
  }
}

// The whole value, whatever its type: its size first, then its data (asked
// again when it grew in between). TooLong, with nothing read, above
// kLongestValueRead.
SettingsOutcome ReadWholeValue(HKEY key, const wchar_t* name, DWORD* type,
                               std::vector<BYTE>* data) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD size = 0;
    const LONG sized = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
    if (sized != ERROR_SUCCESS) return OutcomeOf(sized);
    if (size > kLongestValueRead) return SettingsOutcome::TooLong;
    data->assign(size, 0);
    DWORD read = size;
    const LONG result =
        RegQueryValueExW(key, name, nullptr, type, data->empty() ? nullptr : data->data(), &read);
    if (result == ERROR_SUCCESS) {
      data->resize(read < size ? read : size);
      return SettingsOutcome::Ok;
    }
    if (result != ERROR_MORE_DATA) return OutcomeOf(result);
  }
  return SettingsOutcome::Failed;  // it kept growing
}

}  // namespace

SettingsOutcome RegistrySettingsStore::OpenKey() {
  CloseKey();
  const std::wstring path = WideFromCp1251(shell_names::kSettingsKey);
  HKEY key = nullptr;
  // A standard user may read the machine's key but not write it. When
  // neither open works, the creation's refusal is the reason.
  const LONG created = RegCreateKeyExW(hive_, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                       KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
  if (created != ERROR_SUCCESS &&
      RegOpenKeyExW(hive_, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return OutcomeOf(created);
  }
  key_ = key;
  return SettingsOutcome::Ok;
}

void RegistrySettingsStore::CloseKey() {
  HKEY key = key_;
  key_ = nullptr;
  if (key != nullptr) RegCloseKey(key);
}

SettingsOutcome RegistrySettingsStore::ReadValue(const char* name, std::uint8_t* buffer,
                                                 std::size_t capacity, std::size_t* length) {
  if (length != nullptr) *length = 0;
  if (key_ == nullptr || buffer == nullptr || name == nullptr) return SettingsOutcome::Failed;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  const SettingsOutcome read = ReadWholeValue(key_, WideFromCp1251(name).c_str(), &type, &data);
  if (read != SettingsOutcome::Ok) return read;
  // The bytes are delivered as read, with no zero byte assumed at their end;
  // a value longer than the buffer delivers its first bytes and gives TooLong.
  const std::string bytes = SeamBytes(name, type, data);
  const std::size_t delivered = bytes.size() < capacity ? bytes.size() : capacity;
  if (delivered > 0) std::memcpy(buffer, bytes.data(), delivered);
  if (length != nullptr) *length = delivered;
  return bytes.size() <= capacity ? SettingsOutcome::Ok : SettingsOutcome::TooLong;
}

SettingsOutcome RegistrySettingsStore::WriteString(const char* name, const char* text) {
  if (key_ == nullptr || name == nullptr || text == nullptr) return SettingsOutcome::Failed;
  const std::wstring wide = HoldsPath(name) ? WideFromUtf8(text) : WideFromCp1251(text);
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  if (bytes > std::numeric_limits<DWORD>::max()) return SettingsOutcome::TooLong;
  // A key opened for reading only (the machine's, for a standard user)
  // gives ERROR_ACCESS_DENIED here.
  return OutcomeOf(RegSetValueExW(key_, WideFromCp1251(name).c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(wide.c_str()),
                                  static_cast<DWORD>(bytes)));
}
