// Splits a byte stream (standard input, a control connection) into command
// lines. A line longer than the buffer is reported as such and skipped up to
// its newline, never cut into pieces that would run as commands.
#pragma once
#include <cstddef>

#include "command_table.h"

namespace regsim {

class LineReader {
 public:
  // Calls on_line(const char* line, bool too_long) for each complete line;
  // the line has no newline and no carriage return.
  template <typename OnLine>
  void Feed(const char* data, std::size_t count, OnLine&& on_line) {
    for (std::size_t i = 0; i < count; ++i) {
      const char c = data[i];
      if (c == '\n') {
        line_[length_] = '\0';
        on_line(static_cast<const char*>(line_), too_long_);
        length_ = 0;
        too_long_ = false;
      } else if (c == '\r') {
        continue;
      } else if (length_ + 1 < kCommandLineCapacity) {
        line_[length_++] = c == '\0' ? ' ' : c;
      } else {
        too_long_ = true;
      }
    }
  }

 private:
  char line_[kCommandLineCapacity] = {};
  std::size_t length_ = 0;
  bool too_long_ = false;
};

}  // namespace regsim
