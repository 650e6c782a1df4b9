// The modem's lines as it ends them (CR or LF), read from its port without
// waiting: empty lines, echoes of our own commands and lines too long for a
// result are left out. While the escape runs, only a whole line that began
// after the modem's guard counts: before it, the far end's data still comes
// through, and its "0" or "3" must never pass for the modem's OK or
// NO CARRIER.
#pragma once
#include <cstddef>
#include <cstdint>

#include "link/serial_device.h"

class HayesLines {
 public:
  static constexpr std::size_t kLineCapacity = 64;

  // Each tick: the port is read at most a few times per tick.
  void StartTick() { reads_ = 0; }
  // Forgets what is half read (the port was taken back or purged).
  void Reset();
  // The escape went out at a moment when the modem's answer cannot come
  // before `quietAt`; a line under way now is the call's data.
  void EscapeSent(std::uint32_t quietAt);
  // The next line into `line`; false when nothing more has arrived.
  // `escaping`: the escape's rule applies to this line.
  bool Next(SerialDevice& port, std::uint32_t now, bool escaping, char (&line)[kLineCapacity]);

 private:
  static constexpr int kReadsPerTick = 16;

  std::uint8_t chunk_[64] = {};
  std::uint32_t chunkLength_ = 0;
  std::uint32_t chunkPosition_ = 0;
  int reads_ = 0;
  char buffer_[kLineCapacity] = {};
  std::size_t length_ = 0;
  bool overflow_ = false;
  bool begunEarly_ = false;  // the line under way began within the modem's guard
  std::uint32_t quietAt_ = 0;
};
