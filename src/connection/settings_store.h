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

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Opens (creating when missing) the key; false when that fails.
  virtual bool OpenKey() = 0;
  virtual void CloseKey() = 0;
  // Reads value `name` into `buffer` of `capacity` bytes, whatever its type.
  // True when the whole value fitted; *length is the byte count delivered.
  // A longer value delivers its first `capacity` bytes and gives false.
  // Never writes past capacity; the buffer is not zero-terminated for you.
  virtual bool ReadValue(const char* name, std::uint8_t* buffer, std::size_t capacity,
                         std::size_t* length) = 0;
  // Writes `text` and its zero byte as a string value.
  virtual bool WriteString(const char* name, const char* text) = 0;
};
