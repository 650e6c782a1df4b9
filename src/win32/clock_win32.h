// The program's clock on Windows: the tick count, the system time with the
// local offset of now, and sleeps.
#pragma once
#include "link/clock.h"

class Win32Clock final : public Clock {
 public:
  std::uint32_t SteadyMs() override;
  WallTime Now() override;
  bool Pause(std::uint32_t milliseconds, StopSignal* stop) override;
};
