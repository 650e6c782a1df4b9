/*
 * Cuts the bytes a modem sends into lines, a few reads at a time. Next works through a small
 * chunk, refills it from the port when it runs out, and returns at the first usable line; a
 * half-read line stays in the members for a later call. StartTick has to run each tick, because
 * Next stops reading once reads_ is used up.
 */
#include "hayes/hayes_lines.h"

#include <cstring>

namespace {

bool IsEcho(const char* line) {
  return (line[0] == 'A' || line[0] == 'a') && (line[1] == 'T' || line[1] == 't');
}

// Wrap-safe: `now` is at or past `deadline`.
bool Reached(std::uint32_t now, std::uint32_t deadline) {
  // With now 0x10 and deadline 0xFFFFFFF0 the difference wraps to 32, so it counts as reached.
  return static_cast<std::int32_t>(now - deadline) >= 0;
}

}  // namespace

void HayesLines::Reset() {
  chunkLength_ = 0;
  chunkPosition_ = 0;
  length_ = 0;
  overflow_ = false;
}

void HayesLines::EscapeSent(std::uint32_t quietAt) {
  quietAt_ = quietAt;
  begunEarly_ = length_ > 0;
}

bool HayesLines::Next(SerialDevice& port, std::uint32_t now, bool escaping,
                      char (&line)[kLineCapacity]) {
  for (;;) {
    if (chunkPosition_ == chunkLength_) {
      chunkPosition_ = 0;
      chunkLength_ = 0;
      if (reads_ >= kReadsPerTick) return false;
      ++reads_;
      std::uint32_t got = 0;
      if (!port.Read(chunk_, sizeof chunk_, &got) || got == 0) {
        reads_ = kReadsPerTick;  // nothing more this tick
        return false;
      }
      chunkLength_ = got < sizeof chunk_ ? got : static_cast<std::uint32_t>(sizeof chunk_);
    }
    const char c = static_cast<char>(chunk_[chunkPosition_++]);
    if (c != '\r' && c != '\n') {
      // Judged once, at the first character: a line begun too early stays refused even if it ends
      // after quietAt_.
      if (length_ == 0) begunEarly_ = escaping && !Reached(now, quietAt_);
      if (length_ + 1 < kLineCapacity) {
        buffer_[length_++] = c;
      } else {
        overflow_ = true;
      }
      continue;
    }
    buffer_[length_] = '\0';
    const bool usable = length_ > 0 && !overflow_ && !IsEcho(buffer_) && !(escaping && begunEarly_);
    length_ = 0;
    overflow_ = false;
    if (usable) {
      std::memcpy(line, buffer_, sizeof line);
      return true;
    }
  }
}
