// A virtual clock for the poll thread: Pause only advances the time and
// records the pause. A stop condition, tested at the start of every pause,
// ends the loop; a limit on the number of pauses keeps a faulty loop finite.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "link/pauses.h"
#include "link/work_signal.h"

struct VirtualClock {
  std::uint64_t nowMs = 0;
};

struct RecordedPause {
  std::uint64_t startMs;
  std::uint32_t milliseconds;
};

class VirtualPauses final : public Pauses, public WorkSignal {
 public:
  // The duration recorded for a WaitForWork.
  static constexpr std::uint32_t kWait = 0;

  explicit VirtualPauses(VirtualClock& clock, std::size_t pauseLimit = 100000)
      : clock_(clock), pauseLimit_(pauseLimit) {}

  bool Pause(std::uint32_t milliseconds) override {
    if (!stopped_ && stopWhen && stopWhen()) stopped_ = true;
    if (!stopped_ && pauses.size() >= pauseLimit_) stopped_ = limitReached = true;
    if (stopped_) return false;
    pauses.push_back({clock_.nowMs, milliseconds});
    clock_.nowMs += milliseconds;
    if (afterPause) afterPause();
    return true;
  }
  // A wait lets the test act (afterPause) as another thread would while this
  // one waits; it returns at a notification. With none, nothing could ever
  // wake the real thread: the loop is idle for good, and the run ends there
  // (`blocked`).
  bool WaitForWork() override {
    if (!stopped_ && stopWhen && stopWhen()) stopped_ = true;
    if (!stopped_ && pauses.size() >= pauseLimit_) stopped_ = limitReached = true;
    if (stopped_) return false;
    pauses.push_back({clock_.nowMs, kWait});
    if (afterPause) afterPause();
    if (notified_) {
      notified_ = false;
      return true;
    }
    stopped_ = blocked = true;
    return false;
  }
  void Notify() override { notified_ = true; }
  bool StopRequested() const override { return stopped_; }
  void RequestStop() { stopped_ = true; }

  // The durations of the recorded pauses, in order.
  std::vector<std::uint32_t> Durations() const {
    std::vector<std::uint32_t> out;
    for (const RecordedPause& pause : pauses) out.push_back(pause.milliseconds);
    return out;
  }

  std::function<bool()> stopWhen;    // tested before each pause
  std::function<void()> afterPause;  // runs after each pause has advanced the clock
  std::vector<RecordedPause> pauses;
  bool limitReached = false;
  bool blocked = false;

 private:
  VirtualClock& clock_;
  std::size_t pauseLimit_;
  bool stopped_ = false;
  bool notified_ = false;
};
