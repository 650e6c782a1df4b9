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

// The values whose text crosses the seam in UTF-8: the paths, and the
// sites of the rounds ("Site0".."Site63"), whose names may hold any letter.
bool HoldsPath(const char* name) {
  const bool site = std::strncmp(name, "Site", 4) == 0 && name[4] >= '0' && name[4] <= '9';
  return site || std::strcmp(name, kRecordFolderValue) == 0;
}

bool IsStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

SettingsType SeamType(DWORD type) {
  switch (type) {
    case REG_SZ:
      return SettingsType::String;
    case REG_EXPAND_SZ:
      return SettingsType::ExpandableString;
    case REG_MULTI_SZ:
      return SettingsType::MultiString;
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
    case REG_QWORD:
      return SettingsType::Number;
    case REG_BINARY:
      return SettingsType::Binary;
    default:
      return SettingsType::Other;
  }
}

// The text of an expandable string (up to its first zero) with the
// environment's variables put in, and its zero; as stored when the system
// cannot expand it.
std::wstring Expanded(const std::wstring& units) {
  const std::wstring text(units.c_str());
  const DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (size == 0 || size > kLongestValueRead) return units;
  std::wstring expanded(size, L'\0');
  const DWORD written = ExpandEnvironmentStringsW(text.c_str(), &expanded[0], size);
  if (written == 0 || written > size) return units;
  expanded.resize(written);  // with the zero
  return expanded;
}

// The data of a value as the core takes it: a string's UTF-16 units (zeros
// included, a trailing odd byte dropped) in its text's code, other types as
// they are.
std::string SeamBytes(const char* name, DWORD type, const std::vector<BYTE>& data, bool expand) {
  if (!IsStringType(type)) return std::string(data.begin(), data.end());
  std::wstring units(data.size() / sizeof(wchar_t), L'\0');
  if (!units.empty()) std::memcpy(&units[0], data.data(), units.size() * sizeof(wchar_t));
  if (expand && type == REG_EXPAND_SZ) units = Expanded(units);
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

SettingsOutcome RegistrySettingsStore::Read(const char* name, std::uint8_t* buffer,
                                            std::size_t capacity, std::size_t* length,
                                            SettingsType* seamType, bool expandVariables) {
  if (length != nullptr) *length = 0;
  if (key_ == nullptr || buffer == nullptr || name == nullptr) return SettingsOutcome::Failed;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  const SettingsOutcome read = ReadWholeValue(key_, WideFromCp1251(name).c_str(), &type, &data);
  // The size's query gave the type, also of a value too long to read.
  if (seamType != nullptr && (read == SettingsOutcome::Ok || read == SettingsOutcome::TooLong)) {
    *seamType = SeamType(type);
  }
  if (read != SettingsOutcome::Ok) return read;
  // The bytes are delivered as read, with no zero byte assumed at their end;
  // a value longer than the buffer delivers its first bytes and gives TooLong.
  const std::string bytes = SeamBytes(name, type, data, expandVariables);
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
