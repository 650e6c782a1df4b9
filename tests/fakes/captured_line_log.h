// A line log written through the record writer's thread into a file of the
// fakes, read back line by line without the time stamps, for tests of what
// reaches the log.
#pragma once
#include <string>
#include <vector>

#include "fakes/fake_files.h"
#include "fakes/virtual_clock.h"
#include "records/line_log.h"
#include "records/record_writer.h"
#include "records/session_record.h"

class CapturedLineLog {
 public:
  CapturedLineLog();
  ~CapturedLineLog();
  CapturedLineLog(const CapturedLineLog&) = delete;
  CapturedLineLog& operator=(const CapturedLineLog&) = delete;

  LineLog& Log() { return log_; }
  // Every line written so far (after what was handed over is written), its
  // time stamp and line end cut off.
  std::vector<std::string> Lines();

 private:
  VirtualClock clock_;
  StdRecordFile recordFile_;
  RecordWriter writer_;
  FakeLogFile file_;
  LineLog log_;
};
