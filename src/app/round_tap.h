// What the terminal tells a round about the call and the session: the call's
// progress (interface thread), the operator's commands in the main window
// (interface thread), and the session's replies (poll thread).
#pragma once
#include <cstdint>

#include "link/measurement_replies.h"
#include "link/request_kind.h"

// The call's progress as a round needs it.
enum class CallProgressKind : std::uint8_t {
  Connected,  // with the rate, 0 when unknown
  Busy,
  NoAnswer,
  NoDialTone,
  Refused,  // not placed, or the line is unavailable
  Dropped,  // went down after it connected, or ended before
};

class RoundTap {
 public:
  virtual ~RoundTap() = default;
  virtual void CallProgress(CallProgressKind kind, std::uint32_t rate) = 0;
  virtual void OperatorCommand() = 0;
  // Poll thread, for the session current at the time.
  virtual void SessionOpened() = 0;
  virtual void SessionRefused() = 0;
  virtual void Measured(const Measurements& values) = 0;
  virtual void PowerRead(const PowerStatus& status) = 0;
  virtual void ReadAnswered(RequestKind kind) = 0;  // ReadRefs, ReadParameters, ReadFilterSettings
  virtual void LinkLost() = 0;
};
