// The session record: a CSV file per remote session (split into parts at
// midnight and at a size), one row per measurement reply, in UTF-8 with a
// byte-order mark, written with the point as the decimal sign whatever the
// locale, each row flushed as it is written, whole or not at all. A record that cannot be written
// stops at its first failure and says so once; the exchange never waits
// for it (the rows are written by the record writer's own thread).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "link/measurement_replies.h"
#include "records/file_outcome.h"
#include "records/wall_time.h"

// One row: the time of the reply, its values and the last mains input read
// in this session (-1 before the first power-status reply).
struct RecordRow {
  WallTime time;
  Measurements values;
  int mains = -1;
};

// Room for the longest row and for the header.
constexpr std::size_t kRecordLineCapacity = 1024;

// Appends `count` bytes of `text` as they are at buffer[*length], keeping the
// buffer ended by a NUL; false, and nothing appended, when they do not fit.
bool AppendRaw(const char* text, std::size_t count, char* buffer, std::size_t capacity,
               std::size_t* length);
// Appends `text` as one CSV field (quoted when it holds a comma, a quote or
// a line break; quotes doubled) at buffer[*length]; false when it does not fit.
bool AppendCsvField(const char* text, char* buffer, std::size_t capacity, std::size_t* length);
// The header line as the file begins (the byte-order mark, the columns'
// headers in UTF-8) and a row line, each ending in CR LF; the length, or 0
// when it does not fit.
std::size_t FormatRecordHeader(char* buffer, std::size_t capacity);
std::size_t FormatRecordRow(const RecordRow& row, char* buffer, std::size_t capacity);

// Where the lines go. Portable: StdRecordFile. Tests: a file that fails.
class RecordFile {
 public:
  virtual ~RecordFile() = default;
  virtual bool Open(const char* path) = 0;  // creates or truncates
  // Writes the bytes and flushes them to the system; false on any failure,
  // after which any part of them may be in the file.
  virtual bool Append(const char* bytes, std::size_t length) = 0;
  // Cuts the open file back to its first `size` bytes; false when it cannot.
  virtual bool CutBack(std::uint64_t size) = 0;
  virtual void Close() = 0;
};

// Appends one whole line: on a failed write the file is cut back to
// `*wholeBytes`, the end of the last whole line, so that it never ends in
// part of a line. On success *wholeBytes grows by the line. False on a
// failure (the file is then to be closed: it may still hold a part when
// even the cut failed).
bool AppendWholeLine(RecordFile& file, const char* line, std::size_t length,
                     std::uint64_t* wholeBytes);

// Cuts an open file back to its first `size` bytes and moves to its end;
// false when it cannot (or `file` is null).
bool CutOpenFileBack(std::FILE* file, std::uint64_t size);

class StdRecordFile final : public RecordFile {
 public:
  ~StdRecordFile() override { Close(); }
  bool Open(const char* path) override;
  bool Append(const char* bytes, std::size_t length) override;
  bool CutBack(std::uint64_t size) override;
  void Close() override;

 private:
  void* file_ = nullptr;  // std::FILE*
};

// One session's file. Not thread-safe: the record writer's thread only.
class SessionRecord {
 public:
  explicit SessionRecord(RecordFile& file) : file_(file) {}
  // Opens `path` and writes the header; false (and failed) when it cannot.
  bool Begin(const char* path);
  // Writes one row; after a failure nothing more is written.
  void Write(const RecordRow& row);
  void End();
  bool Open() const { return open_; }
  // The bytes of whole lines written to the open file.
  std::uint64_t Bytes() const { return wholeBytes_; }
  // The failure of each record that failed, once (open or write failed);
  // else Ok.
  FileOutcome TakeOutcome();

 private:
  void Fail(FileOutcome outcome);

  RecordFile& file_;
  std::uint64_t wholeBytes_ = 0;  // the end of the last whole line written
  bool open_ = false;
  FileOutcome failureToReport_ = FileOutcome::Ok;
  char line_[kRecordLineCapacity] = {};
};
