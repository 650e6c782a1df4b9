// The program's one clock: what time it is (a steady count for time-outs
// and the wall time for stamps) and waiting a while. Win32:
// win32/clock_win32; host: posix/clock_posix; the unit tests' virtual clock
// (tests/fakes/virtual_clock.h) advances its time instead of sleeping.
#pragma once
#include <cstdint>

#include "calendar/civil_time.h"  // WallTime
#include "link/stop_signal.h"

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds from an arbitrary start, never stepping back; it wraps
  // after 49 days, so compare two readings by their difference.
  virtual std::uint32_t SteadyMs() = 0;
  // The wall time with the local offset of now.
  virtual WallTime Now() = 0;
  // Waits `milliseconds`; a stop of `stop` (null: none) cuts the wait short.
  // False once that stop is asked for, at once if it already was.
  virtual bool Pause(std::uint32_t milliseconds, StopSignal* stop) = 0;
};
