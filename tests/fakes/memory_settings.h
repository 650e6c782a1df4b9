// An in-memory settings store: values of any type and length, a key that can
// fail to open or refuse writes (with the outcome it is told), and counts of
// opens and closes. It delivers nothing of a value that does not fit the
// reader's buffer (TooLong), unless `deliverPrefixOfLongValues` is set. An
// expandable string, asked to be expanded, has each %NAME% of `environment`
// replaced by its value, other names left as written (as Windows does).
#pragma once
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "connection/settings_store.h"

struct StoredValue {
  SettingsType type = SettingsType::String;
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
  SettingsOutcome Read(const char* name, std::uint8_t* buffer, std::size_t capacity,
                       std::size_t* length, SettingsType* type, bool expandVariables) override {
    *length = 0;
    if (!open) return SettingsOutcome::Failed;
    auto it = values.find(name);
    if (it == values.end()) return SettingsOutcome::Missing;
    if (type != nullptr) *type = it->second.type;
    const bool expand = expandVariables && it->second.type == SettingsType::ExpandableString;
    const std::vector<std::uint8_t> bytes = expand ? Expanded(it->second.bytes) : it->second.bytes;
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
    values[name] = {SettingsType::String, std::vector<std::uint8_t>(text, text + size)};
    return SettingsOutcome::Ok;
  }

  // A string value with its zero byte.
  void PutString(const std::string& name, const std::string& text,
                 SettingsType type = SettingsType::String) {
    PutBytes(name, type, std::vector<std::uint8_t>(text.begin(), text.end()));
    values[name].bytes.push_back(0);
  }
  void PutBytes(const std::string& name, SettingsType type, std::vector<std::uint8_t> bytes) {
    values[name] = {type, std::move(bytes)};
  }
  bool Has(const std::string& name) const { return values.count(name) != 0; }
  std::vector<std::uint8_t> Bytes(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? std::vector<std::uint8_t>() : it->second.bytes;
  }

  std::map<std::string, StoredValue> values;
  std::map<std::string, std::string> environment;
  bool failOpen = false;
  bool refuseWrites = false;  // a key that may be read but not written
  SettingsOutcome refusal = SettingsOutcome::AccessDenied;  // of a failing open or write
  bool deliverPrefixOfLongValues = false;
  bool keyExists = false;
  bool open = false;
  int opens = 0;
  int closes = 0;

 private:
  std::vector<std::uint8_t> Expanded(const std::vector<std::uint8_t>& bytes) const {
    const std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t end = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
      auto known = end == std::string::npos ? environment.end()
                                            : environment.find(text.substr(i + 1, end - i - 1));
      if (known != environment.end()) {
        out += known->second;
        i = end + 1;
      } else {
        out += text[i++];
      }
    }
    std::vector<std::uint8_t> expanded(out.begin(), out.end());
    expanded.push_back(0);
    return expanded;
  }
};
