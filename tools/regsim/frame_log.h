// The frame log: one line per frame in or out, time-stamped in milliseconds
// since start with microsecond digits, the bytes in hexadecimal:
//   12345.678 in  01 04 00 20 00 01 30 00
//   12346.901 out 01 04 02 00 00 B9 30
// Flushed after every line so that a test can follow it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace regsim {

using Micros = std::int64_t;

// The kinds of line; each is the line's second word.
constexpr const char* kLogIn = "in";            // a request this slave answers
constexpr const char* kLogOut = "out";          // bytes written, exactly as written
constexpr const char* kLogBad = "bad";          // dropped: checksum, length or overrun
constexpr const char* kLogIgnored = "ignored";  // good but not answered: address, silent, busy
constexpr const char* kLogNoise = "noise";      // random bytes sent by command
constexpr const char* kLogCommand = "cmd";      // a command line as received
constexpr const char* kLogInfo = "info";        // start, end, device events

class FrameLog {
 public:
  // `file` may be null: nothing is logged.
  explicit FrameLog(std::FILE* file) : file_(file) {}

  // A frame line; `note`, when given, follows the bytes in parentheses.
  void Frame(Micros since_start, const char* kind, const std::uint8_t* bytes, std::size_t count,
             const char* note = nullptr);
  void Text(Micros since_start, const char* kind, const char* text);

 private:
  std::FILE* file_;
};

// "01 04 00 20" into `out` (capacity at least 3 * count + 1); too long a
// range is cut at the capacity. Returns the characters written.
std::size_t FormatHex(const std::uint8_t* bytes, std::size_t count, char* out,
                      std::size_t capacity);

}  // namespace regsim
