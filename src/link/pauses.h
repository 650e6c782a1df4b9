// The sleeps and the wait of the poll thread. A real implementation sleeps
// and blocks; the virtual clock of the unit tests only advances its time.
// Pause and WaitForWork return false once a stop has been asked for, so that
// the poll thread can end in order.
#pragma once
#include <cstdint>

class Pauses {
 public:
  virtual ~Pauses() = default;
  virtual bool Pause(std::uint32_t milliseconds) = 0;
  virtual bool StopRequested() const = 0;
  // Blocks until a WorkSignal notification since the last wait (see
  // work_signal.h) or a stop; takes the notification.
  virtual bool WaitForWork() = 0;
};
