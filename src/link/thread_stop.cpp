/*
 * Blocks one thread on a condition variable until its time runs out, work is notified or a stop is
 * requested. Both flags change only under the one mutex, and nothing here clears the stop flag, so
 * once it is set each wait and sleep returns false without blocking.
 */
#include "link/thread_stop.h"

#include <chrono>

bool ThreadStop::SleepUnlessStopped(std::uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopRequested_; });
  return !stopRequested_;
}

bool ThreadStop::SleepUnlessCut(std::uint32_t milliseconds, const PauseCut& cut) {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                 [this, &cut] { return stopRequested_ || cut.Cut(); });
  return !stopRequested_ && !cut.Cut();
}

bool ThreadStop::WaitForWork() {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait(lock, [this] { return stopRequested_ || notified_; });
  // Taken even when a stop ended the wait; the sleeps leave it set for the next WaitForWork.
  notified_ = false;
  return !stopRequested_;
}

void ThreadStop::Notify() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    notified_ = true;
  }
  wake_.notify_all();
}

bool ThreadStop::StopRequested() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return stopRequested_;
}

void ThreadStop::RequestStop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
}
