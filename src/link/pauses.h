// The sleeps of the poll thread. A real implementation sleeps; the virtual
// clock of the unit tests only advances its time. Pause returns false once a
// stop has been asked for, so that the poll thread can end in order.
#pragma once
#include <cstdint>

class Pauses {
 public:
  virtual ~Pauses() = default;
  virtual bool Pause(std::uint32_t milliseconds) = 0;
  virtual bool StopRequested() const = 0;
};
