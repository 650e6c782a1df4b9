// The line log's file, on the record writer's thread only: each line
// time-stamped, the file bounded (at its bound it becomes "<name>.1", the
// older one dropped, and a new file starts; when that fails the log stops
// until the next session, so that it never grows past its bound). What
// failed is reported once to the interface thread (FileOutcome).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "link/clock.h"
#include "records/file_outcome.h"

constexpr long kLineLogRotateBytes = 1024 * 1024;
// The longest path Windows takes (259 UTF-16 units) in UTF-8, at most three
// bytes a unit, with its terminating zero.
constexpr std::size_t kLineLogPathCapacity = 3 * 259 + 1;
// A 256-byte frame and a 255-byte reply in hex.
constexpr std::size_t kLineLogLineCapacity = 1280;

// One line handed to the writer thread: its text and the time it happened
// (in local time, to the millisecond, when it is written).
struct LoggedLine {
  WallTime time;
  bool resumeBefore;  // a new session: a stopped log tries again first
  char text[kLineLogLineCapacity];
};

// Where the lines go. Portable: StdLogFile. Tests: a fake.
class LogFile {
 public:
  virtual ~LogFile() = default;
  // Opens `path` for appending at its end; false when it cannot.
  virtual bool OpenForAppend(const char* path) = 0;
  // The open file's size in bytes; negative when it cannot tell.
  virtual long Size() = 0;
  // Writes the bytes and flushes them to the system; false on any failure
  // (a part of them may then be in the file).
  virtual bool Append(const char* bytes, std::size_t length) = 0;
  // Cuts the open file back to its first `size` bytes; false when it cannot.
  virtual bool CutBack(long size) = 0;
  virtual void Close() = 0;
  // Removes `older` and renames the closed file at `path` to it; false when
  // the rename fails (a folder or a file that cannot go in the older's place).
  virtual bool ReplaceOlder(const char* path, const char* older) = 0;
};

class StdLogFile final : public LogFile {
 public:
  ~StdLogFile() override { Close(); }
  bool OpenForAppend(const char* path) override;
  long Size() override;
  bool Append(const char* bytes, std::size_t length) override;
  bool CutBack(long size) override;
  void Close() override;
  bool ReplaceOlder(const char* path, const char* older) override;

 private:
  std::FILE* file_ = nullptr;
};

class LineLogFile {
 public:
  // A log to `path`, opened for appending at the first line. A path that
  // does not fit kLineLogPathCapacity with ".1" is never cut: the log then
  // writes nothing (Refused).
  LineLogFile(const char* path, LogFile& file, long rotateBytes);
  LineLogFile(const LineLogFile&) = delete;
  LineLogFile& operator=(const LineLogFile&) = delete;

  bool Refused() const { return path_[0] == '\0'; }

  // Writer thread.
  void Write(const LoggedLine& line);
  void Close();

  // Any thread. False once a line could not be written.
  bool Healthy() const { return healthy_.load(); }
  // The lines written whole so far: a log that stopped and writes again moves it.
  std::uint64_t LinesWritten() const { return linesWritten_.load(); }
  // A failure since the last call, once: a failed open or write once until
  // a line is written again, a failed rotation once each time the log stops.
  FileOutcome TakeOutcome() { return report_.Take(); }

 private:
  bool Open();
  // False when the file could not be replaced by a new one: the log stops.
  bool Rotate();
  void Stop();
  void Failed(FileOutcome outcome);

  char path_[kLineLogPathCapacity];
  LogFile& file_;
  long rotateBytes_;
  bool open_ = false;
  bool stopped_ = false;
  FileOutcome failure_ = FileOutcome::Ok;  // since the last line written
  std::atomic<bool> healthy_{true};
  std::atomic<std::uint64_t> linesWritten_{0};
  FileOutcomeReport report_;
};
