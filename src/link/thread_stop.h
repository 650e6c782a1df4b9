// The real stop signal of the poll thread: a condition variable, so that
// RequestStop wakes a sleeping pause or a waiting WaitForWork at once and
// every later one returns false. It is also the poll thread's WorkSignal.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "link/stop_signal.h"

class ThreadStop final : public StopSignal {
 public:
  void RequestStop() override;
  bool StopRequested() const override;
  bool WaitForWork() override;
  bool SleepUnlessStopped(std::uint32_t milliseconds) override;
  bool SleepUnlessCut(std::uint32_t milliseconds, const PauseCut& cut) override;
  void Notify() override;

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopRequested_ = false;
  bool notified_ = false;
};
