#include "connection/layered_settings.h"

#include <cstdio>

#include "screen/texts.h"

namespace {

constexpr char kMachineKey[] = "machine key";
constexpr char kUserKey[] = "user key";

// The outcomes of a read that show the key holds the value.
bool Holds(SettingsOutcome outcome) {
  return outcome == SettingsOutcome::Ok || outcome == SettingsOutcome::TooLong;
}

}  // namespace

SettingsOutcome LayeredSettingsStore::OpenKey() {
  CloseKey();
  machineOpen_ = Logged("open", "", kMachineKey, machine_.OpenKey()) == SettingsOutcome::Ok;
  const SettingsOutcome user = Logged("open", "", kUserKey, user_.OpenKey());
  userOpen_ = user == SettingsOutcome::Ok;
  if (machineOpen_ || userOpen_) return SettingsOutcome::Ok;
  ReportRefusal(user);
  return user;
}

void LayeredSettingsStore::CloseKey() {
  if (machineOpen_) machine_.CloseKey();
  if (userOpen_) user_.CloseKey();
  machineOpen_ = false;
  userOpen_ = false;
}

SettingsOutcome LayeredSettingsStore::Read(const char* name, std::uint8_t* buffer,
                                           std::size_t capacity, std::size_t* length,
                                           SettingsType* type, bool expandVariables) {
  std::size_t ignored = 0;
  if (length == nullptr) length = &ignored;
  *length = 0;
  SettingsOutcome outcome = SettingsOutcome::Failed;  // neither key open
  if (userOpen_) {
    // A value that does not fit still counts as the user's.
    outcome = LoggedRead(name, kUserKey,
                         user_.Read(name, buffer, capacity, length, type, expandVariables));
    if (Holds(outcome)) return outcome;
  }
  if (!machineOpen_) return outcome;
  *length = 0;
  return LoggedRead(name, kMachineKey,
                    machine_.Read(name, buffer, capacity, length, type, expandVariables));
}

void LayeredSettingsStore::WrongTypeRefused(const char* name) {
  const std::string setting(name);
  for (const std::string& said : wrongTypeReported_) {
    if (said == setting) return;
  }
  wrongTypeReported_.push_back(setting);
  char text[160];
  if (log_ != nullptr) {
    std::snprintf(text, sizeof text, "settings read %.64s: wrong type, not used", name);
    log_->Event(text);
  }
  std::snprintf(text, sizeof text, texts::kSettingWrongTypeFormat, name);
  controls_.SetStatusText(text);
}

SettingsOutcome LayeredSettingsStore::LoggedRead(const char* name, const char* key,
                                                 SettingsOutcome outcome) {
  // A value not set is the usual case, which its default answers: not logged.
  return outcome == SettingsOutcome::Missing ? outcome : Logged("read", name, key, outcome);
}

bool LayeredSettingsStore::UserHolds(const char* name) {
  if (!userOpen_) return false;
  // Room for any value the program writes; a longer value of the user's
  // is not mirrored and keeps being read in place of the machine's.
  std::uint8_t probe[2048];
  std::size_t delivered = 0;
  return Holds(user_.ReadValue(name, probe, sizeof probe, &delivered));
}

SettingsOutcome LayeredSettingsStore::WriteString(const char* name, const char* text) {
  SettingsOutcome outcome = SettingsOutcome::Failed;  // neither key open
  if (machineOpen_) {
    outcome = Logged("write", name, kMachineKey, machine_.WriteString(name, text));
    if (outcome == SettingsOutcome::Ok) {
      if (UserHolds(name)) Logged("write", name, kUserKey, user_.WriteString(name, text));
      return outcome;
    }
  }
  if (userOpen_) {
    outcome = Logged("write", name, kUserKey, user_.WriteString(name, text));
    if (outcome == SettingsOutcome::Ok) return outcome;
  }
  ReportRefusal(outcome);
  return outcome;
}

void LayeredSettingsStore::ReportRefusal(SettingsOutcome outcome) {
  if (refusalReported_) return;
  refusalReported_ = true;
  controls_.SetStatusText(outcome == SettingsOutcome::AccessDenied ? texts::kSettingsNotStored
                                                                   : texts::kSettingsWriteFailed);
}

SettingsOutcome LayeredSettingsStore::Logged(const char* step, const char* name, const char* key,
                                             SettingsOutcome outcome) {
  if (outcome == SettingsOutcome::Ok || log_ == nullptr) return outcome;
  char line[160];
  std::snprintf(line, sizeof line, "settings %s%s%.64s (%s): %s", step, name[0] != '\0' ? " " : "",
                name, key, SettingsOutcomeName(outcome));
  log_->Event(line);
  return outcome;
}
