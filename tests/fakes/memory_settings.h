// An in-memory settings store: values of any type and length, a key that can
// fail to open or refuse writes (with the outcome it is told), and counts of
// opens and closes. It delivers nothing of a value that does not fit the
// reader's buffer (TooLong), unless `deliverPrefixOfLongValues` is set.
#pragma once
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "connection/settings_store.h"

enum class StoredValueType { String, Dword, Binary };

struct StoredValue {
  StoredValueType type = StoredValueType::String;
  std::vector<std::uint8_t> bytes;
};

class MemorySettings final : public SettingsStore {
 public:
  SettingsOutcome OpenKey() override {
    if (failOpen) return refusal;
    keyExists = true;  // created when missing
    open = true;
    ++opens;
    return SettingsOutcome::Ok;
  }
  void CloseKey() override {
    if (open) ++closes;
    open = false;
  }
  SettingsOutcome ReadValue(const char* name, std::uint8_t* buffer, std::size_t capacity,
                            std::size_t* length) override {
    *length = 0;
    if (!open) return SettingsOutcome::Failed;
    auto it = values.find(name);
    if (it == values.end()) return SettingsOutcome::Missing;
    const std::vector<std::uint8_t>& bytes = it->second.bytes;
    const bool fits = bytes.size() <= capacity;
    if (fits || deliverPrefixOfLongValues) {
      *length = std::min(bytes.size(), capacity);
      std::copy_n(bytes.begin(), *length, buffer);
    }
    return fits ? SettingsOutcome::Ok : SettingsOutcome::TooLong;
  }
  SettingsOutcome WriteString(const char* name, const char* text) override {
    if (!open) return SettingsOutcome::Failed;
    if (refuseWrites) return refusal;
    const std::size_t size = std::strlen(text) + 1;
    values[name] = {StoredValueType::String, std::vector<std::uint8_t>(text, text + size)};
    return SettingsOutcome::Ok;
  }

  // A string value with its zero byte.
  void PutString(const std::string& name, const std::string& text) {
    PutBytes(name, StoredValueType::String, std::vector<std::uint8_t>(text.begin(), text.end()));
    values[name].bytes.push_back(0);
  }
  void PutBytes(const std::string& name, StoredValueType type, std::vector<std::uint8_t> bytes) {
    values[name] = {type, std::move(bytes)};
  }
  bool Has(const std::string& name) const { return values.count(name) != 0; }
  std::vector<std::uint8_t> Bytes(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? std::vector<std::uint8_t>() : it->second.bytes;
  }

  std::map<std::string, StoredValue> values;
  bool failOpen = false;
  bool refuseWrites = false;  // a key that may be read but not written
  SettingsOutcome refusal = SettingsOutcome::AccessDenied;  // of a failing open or write
  bool deliverPrefixOfLongValues = false;
  bool keyExists = false;
  bool open = false;
  int opens = 0;
  int closes = 0;
};
