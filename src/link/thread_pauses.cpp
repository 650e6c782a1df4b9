/*
 * Sleeps that a stop cuts short: RequestStop sets the flag under mutex_ before waking the waiters,
 * and Pause tests it again at each wake, so a spurious wake ends nothing.
 */
#include "link/thread_pauses.h"

#include <chrono>

bool ThreadPauses::Pause(std::uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopRequested_; });
  return !stopRequested_;
}

bool ThreadPauses::StopRequested() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return stopRequested_;
}

void ThreadPauses::RequestStop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
}
