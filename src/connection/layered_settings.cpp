#include "connection/layered_settings.h"

#include "screen/texts.h"

bool LayeredSettingsStore::OpenKey() {
  CloseKey();
  machineOpen_ = machine_.OpenKey();
  userOpen_ = user_.OpenKey();
  if (!machineOpen_ && !userOpen_) ReportRefusal();
  return machineOpen_ || userOpen_;
}

void LayeredSettingsStore::CloseKey() {
  if (machineOpen_) machine_.CloseKey();
  if (userOpen_) user_.CloseKey();
  machineOpen_ = false;
  userOpen_ = false;
}

bool LayeredSettingsStore::ReadValue(const char* name, std::uint8_t* buffer, std::size_t capacity,
                                     std::size_t* length) {
  std::size_t ignored = 0;
  if (length == nullptr) length = &ignored;
  *length = 0;
  if (userOpen_) {
    // A value that does not fit still counts as the user's when the store
    // delivered a part of it.
    const bool whole = user_.ReadValue(name, buffer, capacity, length);
    if (whole || *length > 0) return whole;
  }
  *length = 0;
  return machineOpen_ && machine_.ReadValue(name, buffer, capacity, length);
}

bool LayeredSettingsStore::UserHolds(const char* name) {
  if (!userOpen_) return false;
  // Room for any value the program writes; a longer value of the user's
  // is not mirrored and keeps being read in place of the machine's.
  std::uint8_t probe[2048];
  std::size_t delivered = 0;
  return user_.ReadValue(name, probe, sizeof probe, &delivered) || delivered > 0;
}

bool LayeredSettingsStore::WriteString(const char* name, const char* text) {
  if (machineOpen_ && machine_.WriteString(name, text)) {
    if (UserHolds(name)) user_.WriteString(name, text);
    return true;
  }
  if (userOpen_ && user_.WriteString(name, text)) return true;
  ReportRefusal();
  return false;
}

void LayeredSettingsStore::ReportRefusal() {
  if (refusalReported_) return;
  refusalReported_ = true;
  controls_.SetStatusText(texts::kSettingsNotStored);
}
