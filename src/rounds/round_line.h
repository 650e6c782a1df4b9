// What a round needs of the modem link and the session, and what it tells
// about itself. The program's adapter (app/round_adapter) puts these onto the
// modem, the lifecycle and the terminal; the unit tests onto a fake.
#pragma once
#include <cstddef>
#include <string>

#include "rounds/round_result.h"
#include "rounds/site.h"

// How a call ended before the reads were done, as the dialler tells it.
enum class CallEnd : std::uint8_t {
  Busy,
  NoAnswer,
  NoDialTone,
  Refused,  // the line is unavailable, the modem refused the call
  Dropped,  // a call that was up went down, or the link was lost
};

class RoundLine {
 public:
  virtual ~RoundLine() = default;
  // Places a call to the site through its modem, with the status texts of a
  // call by hand. False when it cannot even be tried (no such modem, the
  // line cannot be opened): the turn ends as LineUnavailable.
  virtual bool Dial(const Site& site) = 0;
  // Opens the session at the site's address on the call that came up; the
  // session start queues its own reads.
  virtual void OpenSession(const std::string& address) = 0;
  // Ends the session: nothing more is asked of the controller.
  virtual void EndSession() = 0;
  // Ends the call and releases the line; doing so when none is up does nothing.
  virtual void HangUp() = 0;
};

// Why a round ended.
enum class RoundEnd : std::uint8_t { Completed, Stopped, TakenOver, Closed };

class RoundObserver {
 public:
  virtual ~RoundObserver() = default;
  virtual void RoundStarted() {}
  // The site's call is being placed; `attempt` from 1.
  virtual void SiteDialled(std::size_t /*site*/, int /*attempt*/) {}
  // A turn ended. A retried outcome with tries left comes again later.
  virtual void SiteFinished(std::size_t /*site*/, const SiteResult& /*result*/,
                            bool /*retryLater*/) {}
  virtual void RoundEnded(RoundEnd /*end*/) {}
  // A due round waits for the operator's own link to close, or goes on.
  virtual void WaitingForLine(bool /*waiting*/) {}
};
