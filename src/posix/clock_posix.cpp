/*
 * Takes steady time, wall time and plain sleeps from the standard library, and the local offset
 * from localtime_r.
 */
#include "posix/clock_posix.h"

#include <time.h>

#include <chrono>
#include <thread>

std::uint32_t PosixClock::SteadyMs() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

WallTime PosixClock::Now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  WallTime time;
  time.unixMs = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  const time_t seconds = static_cast<time_t>(time.unixMs / 1000);
  struct tm local {};
  if (localtime_r(&seconds, &local) != nullptr) {
    // tm_gmtoff is in seconds east of UTC: 10800 gives 180 minutes.
    time.utcOffsetMinutes = static_cast<std::int32_t>(local.tm_gmtoff / 60);
  }
  return time;
}

bool PosixClock::Pause(std::uint32_t milliseconds, StopSignal* stop) {
  if (stop != nullptr) return stop->SleepUnlessStopped(milliseconds);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  return true;
}
