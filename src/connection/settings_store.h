// The settings seam: the program's registry key. Win32: registry_win32.cpp
// (SOFTWARE\Velmora\ORB of HKEY_LOCAL_MACHINE and of HKEY_CURRENT_USER, one
// store each, layered by connection/layered_settings.h; opened for every read
// and write and closed right after). Host: in memory.
#pragma once
#include <cstddef>
#include <cstdint>

// The values under the key: the phone book "Phone0".."Phone4" and the address.
constexpr char kPhoneValueFormat[] = "Phone%d";
constexpr char kAddressValue[] = "Address";

// The type of a stored value, as the registry tells it.
enum class SettingsType : std::uint8_t {
  String,            // REG_SZ
  ExpandableString,  // REG_EXPAND_SZ: may name environment variables, %TEMP%
  MultiString,       // REG_MULTI_SZ
  Number,            // REG_DWORD, REG_QWORD
  Binary,            // REG_BINARY
  Other,             // REG_NONE and any other
};

// How a step on the settings key ended.
enum class SettingsOutcome : std::uint8_t {
  Ok,            // opened, read whole, or written
  Missing,       // no such value; for an open, no key and none could be made
  TooLong,       // the value is longer than the buffer: its first bytes were delivered
  AccessDenied,  // this user may not open the key or write the value
  Failed,        // the system refused for another reason
};

// A short name for the log: "ok", "missing", "too long", "access denied", "failed".
const char* SettingsOutcomeName(SettingsOutcome outcome);

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Opens (creating when missing) the key: Ok, or why not.
  virtual SettingsOutcome OpenKey() = 0;
  virtual void CloseKey() = 0;
  // Reads value `name` into `buffer` of `capacity` bytes, whatever its type.
  // Ok when the whole value fitted; *length is the byte count delivered.
  // A longer value gives TooLong and delivers its first bytes, as many as
  // fit (a store may deliver none: *length says). Never writes past
  // capacity; the buffer is not zero-terminated for you.
  SettingsOutcome ReadValue(const char* name, std::uint8_t* buffer, std::size_t capacity,
                            std::size_t* length) {
    return Read(name, buffer, capacity, length, nullptr, false);
  }
  // ReadValue, and the value's type in *type (when not null) for an Ok or a
  // TooLong. With `expandVariables`, an expandable string is delivered with
  // the variables it names replaced by their values in the environment.
  virtual SettingsOutcome Read(const char* name, std::uint8_t* buffer, std::size_t capacity,
                               std::size_t* length, SettingsType* type, bool expandVariables) = 0;
  // Writes `text` and its zero byte as a string value.
  virtual SettingsOutcome WriteString(const char* name, const char* text) = 0;

  // One of the terminal's own settings (the record folder, the modems' ports
  // and set-up command, ...) as text: a string as stored, an expandable
  // string with its variables expanded, up to its first zero byte, into
  // `text` of `capacity` bytes, always zero-terminated; *length (when not
  // null) is its length. A value of any other type is refused as if it were
  // not there: Missing, with WrongTypeRefused told. TooLong delivers the
  // first bytes that fit. The key must be open.
  SettingsOutcome ReadText(const char* name, char* text, std::size_t capacity, std::size_t* length);

 protected:
  // ReadText refused value `name` for its type.
  virtual void WrongTypeRefused(const char* /*name*/) {}
};
