// The unit tests' one clock: virtual time, which a pause advances instead of
// sleeping, with every pause recorded; and beside it the poll thread's stop
// and wait for work (VirtualStop), whose waits the clock records too. A stop
// condition, tested at the start of every pause and wait, ends a loop; a
// limit on the number of pauses keeps a faulty loop finite.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "link/clock.h"
#include "link/stop_signal.h"

struct RecordedPause {
  std::uint64_t startMs;
  std::uint32_t milliseconds;
};

class VirtualClock final : public Clock {
 public:
  // The duration recorded for a wait for work.
  static constexpr std::uint32_t kWait = 0;

  explicit VirtualClock(std::uint32_t startMs = 0, std::size_t pauseLimit = 100000)
      : nowMs(startMs), pauseLimit_(pauseLimit) {}
  // A clock for time stamps: `first` at the first reading of the wall time,
  // each later reading `readStep` milliseconds after the one before.
  VirtualClock(WallTime first, std::uint32_t readStep)
      : nowMs(0), wallAtZero(first), readStepMs(readStep), pauseLimit_(100000) {}

  std::uint32_t SteadyMs() override { return nowMs.load(); }
  // `wallAtZero` moved on by the steady count; each reading then moves the
  // time on by `readStepMs`, as though the events it stamps were that far apart.
  WallTime Now() override {
    const std::uint32_t at = nowMs.fetch_add(readStepMs);
    return {wallAtZero.unixMs + at, wallAtZero.utcOffsetMinutes};
  }
  bool Pause(std::uint32_t milliseconds, StopSignal* stop) override {
    if (stop != nullptr && !Proceed(*stop)) return false;
    pauses.push_back({nowMs.load(), milliseconds});
    nowMs += milliseconds;
    if (afterPause) afterPause();
    return true;
  }
  // A wait for work of `stop` (VirtualStop): recorded, then the test acts
  // (afterPause) as another thread would while the thread waits. False
  // when the run ends here.
  bool RecordWait(StopSignal& stop) {
    if (!Proceed(stop)) return false;
    pauses.push_back({nowMs.load(), kWait});
    if (afterPause) afterPause();
    return true;
  }

  // The durations of the recorded pauses and waits, in order.
  std::vector<std::uint32_t> Durations() const {
    std::vector<std::uint32_t> out;
    for (const RecordedPause& pause : pauses) out.push_back(pause.milliseconds);
    return out;
  }

  std::atomic<std::uint32_t> nowMs;
  WallTime wallAtZero{};             // the wall time at a steady count of 0
  std::uint32_t readStepMs = 0;      // added after each reading of the wall time
  std::function<bool()> stopWhen;    // tested before each pause and wait
  std::function<void()> afterPause;  // runs after each pause has advanced the clock
  std::vector<RecordedPause> pauses;
  bool limitReached = false;

 private:
  // Asks `stop` when the test's condition or the pause limit says so.
  bool Proceed(StopSignal& stop) {
    if (!stop.StopRequested() && stopWhen && stopWhen()) stop.RequestStop();
    if (!stop.StopRequested() && pauses.size() >= pauseLimit_) {
      limitReached = true;
      stop.RequestStop();
    }
    return !stop.StopRequested();
  }

  std::size_t pauseLimit_;
};

// The poll thread's stop on a virtual clock. A wait returns at a
// notification; with none, nothing could ever wake the real thread: the
// loop is idle for good, and the run ends there (`blocked`).
class VirtualStop final : public StopSignal {
 public:
  explicit VirtualStop(VirtualClock& clock) : clock_(clock) {}

  void RequestStop() override { stopped_ = true; }
  bool StopRequested() const override { return stopped_; }
  bool WaitForWork() override {
    if (!clock_.RecordWait(*this)) return false;
    if (notified_) {
      notified_ = false;
      return true;
    }
    stopped_ = blocked = true;
    return false;
  }
  // Never blocks: a virtual clock advances its own time.
  bool SleepUnlessStopped(std::uint32_t) override { return !stopped_; }
  bool SleepUnlessCut(std::uint32_t, const PauseCut& cut) override {
    return !stopped_ && !cut.Cut();
  }
  void Notify() override { notified_ = true; }

  bool blocked = false;

 private:
  VirtualClock& clock_;
  bool stopped_ = false;
  bool notified_ = false;
};
