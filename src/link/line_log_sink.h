// What the link and the layers above it tell the diagnostic line log: every
// attempt with its bytes and outcome, the link's opens and releases, and any
// other event as a short text. The log (records/line_log) only formats the
// line and hands it to the record writer's thread: a caller never waits for
// the disk, and nothing here touches a file. A new kind of event needs no new
// method: Event takes its text ("session opened", "modem <- ATZ").
#pragma once
#include "link/link_handle.h"
#include "link/poll_events.h"

class LineLogSink : public LinkObserver {
 public:
  // "attempt ReadRefs frame 01 03 ... reply 01 03 24 ... answered".
  virtual void Attempt(const AttemptRecord& record) = 0;
  // Any other event, as a short text: "teardown", "session opened", ...
  virtual void Event(const char* text) = 0;
};
