// Reading a session record back, for the trend window: its header checked,
// then its rows up to the last whole one. A record cut while it was written
// (a last line without its line end) or damaged (a row that does not read)
// gives the rows before it and the line where it stopped.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/session_record.h"
#include "records/trend_store.h"

enum class RecordReadStatus {
  Whole,       // every line read
  Cut,         // the last line has no line end
  Damaged,     // a line that is no row; the rows before it are read
  NotARecord,  // no file, an empty file, or another header: nothing is read
};

struct RecordReading {
  RecordReadStatus status = RecordReadStatus::NotARecord;
  std::vector<RecordRow> rows;
  // Cut or Damaged: the number (from 1, the header is line 1) of the line
  // where the reading stopped.
  std::size_t stoppedAtLine = 0;
};

// What a reading on another thread has done so far, and its stop: the
// bytes of the text read (of `total`); once `stop` is set the reading ends
// at the next line as if the text ended there.
struct ReadProgress {
  std::atomic<std::uint64_t> done{0};
  std::atomic<std::uint64_t> total{0};
  std::atomic<bool> stop{false};
};

// The text of a record file, as read whole.
RecordReading ReadRecordText(const char* bytes, std::size_t length,
                             ReadProgress* progress = nullptr);
// The file at a UTF-8 path; one that cannot be opened is NotARecord.
RecordReading ReadRecordFile(const std::string& path, ReadProgress* progress = nullptr);

// One row back from its line (without its line end); false when it is none.
bool ParseRecordRow(const char* line, std::size_t length, RecordRow* row);

// The rows as the samples of a store of the rows' own size (at least one).
void FillTrendStore(const std::vector<RecordRow>& rows, TrendStore& store);
