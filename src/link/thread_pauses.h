// The real pauses of the poll thread: sleeps on a condition variable, so that
// RequestStop wakes a sleeping Pause at once and every later one returns false.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "link/pauses.h"

class ThreadPauses final : public Pauses {
 public:
  bool Pause(std::uint32_t milliseconds) override;
  bool StopRequested() const override;
  // Any thread: asks the poll thread to end at its next pause.
  void RequestStop();

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopRequested_ = false;
};
