// Frame boundaries of the slave side.
#include "rtu_framer.h"

namespace regsim {

bool RtuFramer::Push(std::uint8_t byte, Micros now) {
  // A byte that no longer fits still restarts the silence, so an overlong burst stays one frame
  // until the line goes quiet, however long it runs.
  last_byte_ = now;
  if (length_ == kMaxFrameLength) {
    overrun_ = true;
    return false;
  }
  bytes_[length_++] = byte;
  return length_ == ExpectedRequestLength(bytes_, length_);
}

bool RtuFramer::SilenceEnded(Micros now) const {
  return Pending() && now - last_byte_ >= silent_interval_;
}

void RtuFramer::Clear() {
  length_ = 0;
  overrun_ = false;
}

}  // namespace regsim
