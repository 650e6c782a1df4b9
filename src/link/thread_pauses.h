// The real pauses of the poll thread: sleeps and waits on a condition
// variable, so that RequestStop wakes a sleeping Pause or a waiting
// WaitForWork at once and every later one returns false. It is also the
// poll thread's WorkSignal.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "link/pauses.h"
#include "link/work_signal.h"

class ThreadPauses final : public Pauses, public WorkSignal {
 public:
  bool Pause(std::uint32_t milliseconds) override;
  bool StopRequested() const override;
  bool WaitForWork() override;
  void Notify() override;
  // Any thread: asks the poll thread to end at its next pause.
  void RequestStop();

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopRequested_ = false;
  bool notified_ = false;
};
