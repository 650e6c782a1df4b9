// The host's clock: the standard library's steady clock, the system time
// with the local offset of the C library's time zone, and sleeps.
#pragma once
#include "link/clock.h"

class PosixClock final : public Clock {
 public:
  std::uint32_t SteadyMs() override;
  WallTime Now() override;
  bool Pause(std::uint32_t milliseconds, StopSignal* stop) override;
};
