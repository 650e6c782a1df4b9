// Slave-side RTU framing: a request ends after a silent interval, or as soon
// as the bytes its header calls for have arrived, so a request split over
// several reads is whole and one arriving right behind it starts afresh.
#pragma once
#include <cstddef>
#include <cstdint>

#include "modbus_slave.h"

namespace regsim {

using Micros = std::int64_t;

class RtuFramer {
 public:
  explicit RtuFramer(Micros silent_interval) : silent_interval_(silent_interval) {}

  // Appends a byte received at `now`. True when it completes a frame of known
  // length; the frame is then in frame() until Clear().
  bool Push(std::uint8_t byte, Micros now);

  // True when bytes are held and the line has been silent long enough since
  // the last of them: they make a frame, whatever its length.
  bool SilenceEnded(Micros now) const;

  // When the silence that ends the held bytes will have passed.
  Micros SilenceDeadline() const { return last_byte_ + silent_interval_; }

  bool Pending() const { return length_ > 0 || overrun_; }
  const std::uint8_t* frame() const { return bytes_; }
  std::size_t length() const { return length_; }
  // More bytes came than a frame can hold; the rest up to the silence is lost.
  bool overrun() const { return overrun_; }
  void Clear();

 private:
  Micros silent_interval_;
  Micros last_byte_ = 0;
  std::uint8_t bytes_[kMaxFrameLength] = {};
  std::size_t length_ = 0;
  bool overrun_ = false;
};

}  // namespace regsim
