// The settings of the program in two places: the machine's key, which an
// administrator's installation filled and which a standard user may only
// read, and the user's own key over it. A value the user's key holds is read
// from there, any other from the machine's key; a value is written to the
// machine's key where that is allowed, and otherwise to the user's. When
// neither takes it, the status bar says so once (kSettingsNotStored when the
// user's key denies access, kSettingsWriteFailed for any other refusal). Every
// refusal of either key goes to the line log, when there is one, but for a
// value that is not there (its default stands in for it). One of the
// terminal's own settings of a type it cannot take (ReadText) is said once
// in the status bar, by its name (kSettingWrongTypeFormat).
#pragma once
#include <string>
#include <vector>

#include "connection/settings_store.h"
#include "link/line_log_sink.h"
#include "screen/controls.h"

class LayeredSettingsStore final : public SettingsStore {
 public:
  LayeredSettingsStore(SettingsStore& machine, SettingsStore& user, Controls& controls)
      : machine_(machine), user_(user), controls_(controls) {}

  // Opens both keys; Ok when either opened (a key that cannot be opened
  // takes no part until the next OpenKey), else the user's key's refusal.
  SettingsOutcome OpenKey() override;
  void CloseKey() override;
  // The user's value when the user's key has one (whole or too long),
  // otherwise the machine's, with its outcome and type.
  SettingsOutcome Read(const char* name, std::uint8_t* buffer, std::size_t capacity,
                       std::size_t* length, SettingsType* type, bool expandVariables) override;
  // The machine's key first, then the user's. A machine's write is also
  // made in the user's key when that holds the value, so that the value
  // written is the one read back. A refusal of both gives the user's key's
  // outcome (the machine's when the user's key is not open).
  SettingsOutcome WriteString(const char* name, const char* text) override;

  // The line log for the keys' refusals ("settings write Phone0 (machine
  // key): access denied"); null for none. Set before the first OpenKey.
  void SetLog(LineLogSink* log) { log_ = log; }

 protected:
  void WrongTypeRefused(const char* name) override;

 private:
  bool UserHolds(const char* name);
  void ReportRefusal(SettingsOutcome outcome);
  // Logged, but for a missing value.
  SettingsOutcome LoggedRead(const char* name, const char* key, SettingsOutcome outcome);
  // Writes the line of a refusal of `key`'s `step` to the log, and gives `outcome` back.
  SettingsOutcome Logged(const char* step, const char* name, const char* key,
                         SettingsOutcome outcome);

  SettingsStore& machine_;
  SettingsStore& user_;
  Controls& controls_;
  LineLogSink* log_ = nullptr;
  bool machineOpen_ = false;
  bool userOpen_ = false;
  bool refusalReported_ = false;
  std::vector<std::string> wrongTypeReported_;  // the names said so far
};
