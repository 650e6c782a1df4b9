// The modem personality of regsim: a Hayes modem in front of the simulated
// controller, answering AT commands on the line until a dial connects, then
// passing the line to the controller. "+++" between two guard times of
// silence returns to command mode; a command of the simulator ends the call
// from the far end with NO CARRIER. Its profile (echo, verbose or numeric
// results, quiet, the X level, &C and &D) changes by AT command; ATZ brings
// back the stored profile, which a command of the simulator sets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "fleet.h"
#include "simulator.h"

namespace regsim {

struct ModemProfile {
  bool echo = true;
  bool numeric = false;  // V0
  bool quiet = false;    // Q1
  int x = 4;             // X0: only the basic results, CONNECT without its rate
  int dcd = 1;           // &C
  int dtr = 2;           // &D
};

constexpr Micros kEscapeGuard = 1000000;

class ModemFront {
 public:
  ModemFront(Simulator& sim, ByteSink& sink, Micros guard = kEscapeGuard)
      : sim_(sim), sink_(sink), guard_(guard) {}

  // Bytes read from the device at `now`.
  void Receive(const std::uint8_t* bytes, std::size_t count, Micros now);
  // The guard time after an escape sequence.
  void Advance(Micros now);
  Micros NextDeadline() const;

  // "modem fleet NUMBER ADDRESS BEHAVIOUR [NAME=VALUE ...]" (a site of the
  // fleet, fleet.h), "modem fleet clear", "modem fleet" (the table);
  // "modem answer connect [RATE]|busy|nocarrier|nodialtone|noanswer" (for
  // every number while the fleet is empty),
  // "modem delay MS" (how long a dial takes), "modem hangup", "modem profile
  // E0V0Q1X0&C0&D0" (the stored profile, in force at once), "modem": the
  // state. False for a line that is not a modem command.
  bool RunCommand(const char* line, Micros now, char* reply, std::size_t capacity);

  // A site of the fleet, as "modem fleet" takes it; false with the reason.
  bool AddSite(const char* line, std::string* error) { return fleet_.Add(line, error); }

  bool online() const { return online_; }
  bool echo() const { return profile_.echo; }
  const ModemProfile& profile() const { return profile_; }

 private:
  void CommandByte(char c, Micros now);
  void CommandLine(char* line, Micros now);
  void Result(const char* text, Micros now);
  void PassHeldPluses(Micros now);
  void DialResult(Micros now);
  // The far end ends the call: NO CARRIER, command mode.
  void FarEndHangsUp(Micros now);
  // The routed site's controller takes the line: its address, its plant
  // over the state the simulator had before the fleet's first call, a
  // silent controller or not, and its hang-up time.
  void TakeSite(const FleetSite& site, Micros now);
  bool RunFleetCommand(const char* line, int count, const char* word, char* reply,
                       std::size_t capacity);
  // Applies AT settings ("E0V1&C1...") to `profile`; false at a dial or an
  // unknown setting. `rest` is left after what was read.
  bool ApplySettings(const char*& rest, ModemProfile& profile);

  Simulator& sim_;
  ByteSink& sink_;
  Micros guard_;
  ModemProfile stored_;
  ModemProfile profile_;
  bool online_ = false;
  bool connection_ = false;  // a call is up (online, or escaped to command mode)
  DialAnswer answer_ = DialAnswer::Connect;
  unsigned rate_ = 9600;
  Micros dial_delay_ = 0;
  bool dialling_ = false;  // a dial's result is due at dial_due_
  Micros dial_due_ = 0;
  char dialled_[48] = {};
  Fleet fleet_;
  SimState base_;
  bool base_taken_ = false;
  Micros hangup_due_ = 0;  // 0: none
  char line_[80] = {};
  std::size_t length_ = 0;
  bool overflow_ = false;
  Micros last_data_ = 0;  // the last byte of data received while online
  int pluses_ = 0;        // '+' held back after a guard time of silence
  Micros plus_at_ = 0;
};

}  // namespace regsim
