// What a round found at one site: how the call ended and the values the
// session start's reads brought.
#pragma once
#include <cstdint>

#include "link/clock.h"
#include "link/measurement_replies.h"

// How a site's turn ended. None: not tried in the last round.
enum class RoundOutcome : std::uint8_t {
  None,
  Done,             // every read answered, session ended, hung up
  Busy,             // the line was busy (after the last retry)
  NoAnswer,         // nobody answered the call (after the last retry)
  NoDialTone,       // the modem heard no dial tone
  LineUnavailable,  // the modem or line could not be used, or refused the call
  NoSession,        // the call came up, the controller did not answer the session
  CutOff,           // the call or a read was lost before the reads were done
  Stopped,          // the operator stopped the round at this site
  TakenOver,        // the operator took the call over
};
constexpr int kRoundOutcomeCount = 10;

// True for the outcomes that are tried again after a pause.
inline bool IsRetried(RoundOutcome outcome) {
  return outcome == RoundOutcome::Busy || outcome == RoundOutcome::NoAnswer;
}

struct SiteResult {
  RoundOutcome outcome = RoundOutcome::None;
  WallTime time;           // when the turn ended
  int attempts = 0;        // calls placed in the round
  std::uint32_t rate = 0;  // bit/s of the connection, 0 when none or unknown
  bool measured = false;   // `values` came
  Measurements values;
  bool powerRead = false;  // `power` came
  PowerStatus power;

  bool FailureCode() const { return measured && values.failureCode != 0; }
  bool MainsLost() const { return powerRead && power.input != 0; }
  // Marked in the list and in the alarms.
  bool Alarm() const { return FailureCode() || MainsLost(); }
};
