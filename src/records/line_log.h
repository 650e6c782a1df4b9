// The diagnostic line log: every attempt with what went over the line and how
// it ended, and the link's events, one time-stamped line each. Off unless the
// command line names a file. Any thread tells it; each line is formatted on
// the caller's thread and handed to the record writer's thread, which writes
// it (records/line_log_file: the bound, its rotation, the stop on a failed
// rotation). The log never holds up or changes the exchange: a full queue
// loses lines (and says how many), a file that cannot be written is reported
// once on the status bar.
#pragma once
#include <cstddef>
#include <cstdint>

#include "link/line_log_sink.h"
#include "records/file_outcome.h"
#include "records/line_log_file.h"
#include "records/record_writer.h"

// The status-bar text of a line log's outcome; null for Ok.
const char* LineLogStatusText(FileOutcome outcome);

class LineLog final : public LineLogSink {
 public:
  static constexpr long kRotateBytes = kLineLogRotateBytes;
  static constexpr std::size_t kPathCapacity = kLineLogPathCapacity;
  static constexpr std::size_t kLineCapacity = kLineLogLineCapacity;

  // A log to `path` through `file`, written by `writer`'s thread, each line
  // stamped by `clock`. A path that does not fit kPathCapacity with ".1" is
  // never cut: the log then writes nothing (Refused). `rotateBytes` is for
  // tests. The log detaches from the writer when it goes.
  LineLog(const char* path, Clock& clock, RecordWriter& writer, LogFile& file,
          long rotateBytes = kRotateBytes);
  ~LineLog() override;
  LineLog(const LineLog&) = delete;
  LineLog& operator=(const LineLog&) = delete;

  void Attempt(const AttemptRecord& record) override;
  void Event(const char* text) override;
  // LinkObserver: "link opened COM1 (generation 1)", "link released (generation 1)".
  void LinkOpened(const char* name, std::uint32_t generation) override;
  void LinkReleased(std::uint32_t generation) override;
  // "open COM1: busy", "open COM1: time-outs refused" (FormatDeviceRefusal).
  void LinkRefused(const char* name, DeviceOutcome outcome, std::uint32_t systemError) override;

  // False once a line could not be written (for tests and the README's promise).
  bool Healthy() const { return file_.Healthy(); }
  bool Refused() const { return file_.Refused(); }
  // The lines written whole so far (any thread).
  std::uint64_t LinesWritten() const { return file_.LinesWritten(); }
  // Interface thread: the failure since the last call, once (open, write,
  // rotation), else Ok. A failed rotation has stopped the log.
  FileOutcome TakeOutcome() { return file_.TakeOutcome(); }
  // A new session: a stopped log tries again, beginning with the rotation.
  void Resume();

 private:
  LineLogFile file_;
  RecordWriter& writer_;
};
