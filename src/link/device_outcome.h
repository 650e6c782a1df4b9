// How opening a serial device, or setting it up for the link, ended: the
// seam's one vocabulary of refusals, for the status bar's choice and the
// line log's reason.
#pragma once
#include <cstddef>
#include <cstdint>

enum class DeviceOutcome : std::uint8_t {
  Ok,               // opened, or the settings taken
  Missing,          // no such device (or no channel to adopt)
  Busy,             // in use by another program, or its access denied
  OpenFailed,       // the system refused the open for another reason
  SettingsRefused,  // reading or writing the line settings failed
  TimeoutsRefused,  // the system refused the link's time-outs
  StillHeld,        // the link handle holds a link, or an aborted step has its device still
};

// A short name for the log: "ok", "missing", "busy", "open failed", ...
const char* DeviceOutcomeName(DeviceOutcome outcome);

// The log's line of a refusal: "open COM1: busy", and the system's error
// number when one is known ("open COM1: busy (system error 5)"). Always
// zero-terminated; cut to `capacity`.
void FormatDeviceRefusal(char* line, std::size_t capacity, const char* name, DeviceOutcome outcome,
                         std::uint32_t systemError = 0);
