// The settings of the program in two places: the machine's key, which an
// administrator's installation filled and which a standard user may only
// read, and the user's own key over it. A value the user's key holds is read
// from there, any other from the machine's key; a value is written to the
// machine's key where that is allowed, and otherwise to the user's. When
// neither takes it, the status bar says so once.
#pragma once
#include "connection/settings_store.h"
#include "screen/controls.h"

class LayeredSettingsStore final : public SettingsStore {
 public:
  LayeredSettingsStore(SettingsStore& machine, SettingsStore& user, Controls& controls)
      : machine_(machine), user_(user), controls_(controls) {}

  // Opens both keys; true when either opened (a key that cannot be opened
  // takes no part until the next OpenKey).
  bool OpenKey() override;
  void CloseKey() override;
  // The user's value when the user's key has one, otherwise the machine's.
  bool ReadValue(const char* name, std::uint8_t* buffer, std::size_t capacity,
                 std::size_t* length) override;
  // The machine's key first, then the user's. A machine's write is also
  // made in the user's key when that holds the value, so that the value
  // written is the one read back.
  bool WriteString(const char* name, const char* text) override;

 private:
  bool UserHolds(const char* name);
  void ReportRefusal();

  SettingsStore& machine_;
  SettingsStore& user_;
  Controls& controls_;
  bool machineOpen_ = false;
  bool userOpen_ = false;
  bool refusalReported_ = false;
};
