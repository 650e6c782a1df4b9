// A line log in a folder of its own, read back line by line without the time
// stamps, for tests of what reaches the log.
#pragma once
#include <string>
#include <vector>

#include "fakes/virtual_clock.h"
#include "link/line_log.h"

class LineLogFile {
 public:
  LineLogFile();
  ~LineLogFile();
  LineLogFile(const LineLogFile&) = delete;
  LineLogFile& operator=(const LineLogFile&) = delete;

  LineLog& Log() { return log_; }
  // Every line written so far, its time stamp cut off.
  std::vector<std::string> Lines() const;

 private:
  std::string path_;
  VirtualClock clock_;
  LineLog log_;
};
