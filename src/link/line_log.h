// The diagnostic line log: every attempt with what went over the line and how
// it ended, and the link's events, one time-stamped line each. Off unless the
// command line names a file. Bounded: at kRotateBytes the file becomes
// "<name>.1" (the older one is dropped) and a new file starts; when that
// fails the log stops until the next session, so that it never grows past
// its bound. A log that cannot be written stays quiet; it never holds up or
// changes the exchange.
// Both threads write to it; each line is written whole under its own lock.
#pragma once
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "link/clock.h"
#include "link/link_handle.h"
#include "link/poll_events.h"

class LineLog final : public LinkObserver {
 public:
  static constexpr long kRotateBytes = 1024 * 1024;
  // The longest path Windows takes (259 UTF-16 units) in UTF-8, at most three
  // bytes a unit, with its terminating zero.
  static constexpr std::size_t kPathCapacity = 3 * 259 + 1;
  static constexpr std::size_t kLineCapacity = 1280;  // a 256-byte frame and a 255-byte reply in hex

  // A log to `path`, opened for appending at the first line. A path that
  // does not fit kPathCapacity with ".1" is never cut: the log then writes
  // nothing (Refused). `rotateBytes` is for tests.
  LineLog(const char* path, Clock& clock, long rotateBytes = kRotateBytes);
  ~LineLog() override;
  LineLog(const LineLog&) = delete;
  LineLog& operator=(const LineLog&) = delete;

  // An attempt: "attempt ReadRefs frame 01 03 ... reply 01 03 24 ... answered".
  void Attempt(const AttemptRecord& record);
  // Any other event, as a short text: "teardown", "session opened", ...
  void Event(const char* text);

  // LinkObserver: "link opened COM1 (generation 1)", "link released (generation 1)".
  void LinkOpened(const char* name, std::uint32_t generation) override;
  void LinkReleased(std::uint32_t generation) override;
  // "open COM1: busy", "open COM1: time-outs refused" (FormatDeviceRefusal).
  void LinkRefused(const char* name, DeviceOutcome outcome) override;

  // False once a line could not be written (for tests and the README's promise).
  bool Healthy() const;
  bool Refused() const { return path_[0] == '\0'; }

  // True once after the log stopped because its file could not be rotated.
  bool TakeStoppedNotice();
  // A new session: a stopped log tries again, beginning with the rotation.
  void Resume();

 private:
  // With mutex_ held: writes the time stamp, `text` and a line end.
  void WriteLine(const char* text);
  bool OpenLocked();
  // False when the file could not be replaced by a new one: the log stops.
  bool RotateLocked();
  void StopLocked();

  char path_[kPathCapacity];
  Clock& clock_;
  long rotateBytes_;
  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
  bool healthy_ = true;
  bool stopped_ = false;
  bool stoppedNotice_ = false;
};

// The short name of a request kind: "RemoteConnect", "ReadRefs", ...
const char* RequestKindName(RequestKind kind);
