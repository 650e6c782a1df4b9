// Reading a session record back, for the trend window: its header read
// column by column, then its rows up to the last whole one. A record cut
// while it was written (a last line without its line end) or damaged (a
// row that does not read) gives the rows before it and the line where it
// stopped. Blank lines are skipped; lines may end in CR LF or LF. A file
// that cannot be read is refused with its cause.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/session_record.h"
#include "records/trend_store.h"

enum class RecordReadStatus {
  Whole,    // every line read
  Cut,      // the last line has no line end
  Damaged,  // a line that is no row; the rows before it are read
  // Refused, nothing read:
  Missing,     // no file of that name (or no name at all)
  Folder,      // a folder, not a file
  NoAccess,    // the file cannot be opened for reading (no permission, locked)
  TooLarge,    // larger than kLargestRecordBytes
  NotARecord,  // an empty file, or one whose header is no record's
};

// The session record's files are a few MB a day and split at
// kRecordPartBytes; anything far larger is no record.
constexpr std::uint64_t kLargestRecordBytes = std::uint64_t{512} << 20;

struct RecordReading {
  RecordReadStatus status = RecordReadStatus::NotARecord;
  std::vector<RecordRow> rows;
  // Cut or Damaged: the number (from 1, the header is line 1) of the line
  // where the reading stopped, and the file (from 0) of a joined reading.
  std::size_t stoppedAtLine = 0;
  std::size_t stoppedInPart = 0;
};

bool RecordWasRefused(RecordReadStatus status);
// The message of a refusal (the path follows it); null for a reading.
const char* RecordRefusalText(RecordReadStatus status);

// How a record's columns stand in its file: for each field of its lines,
// the column of the table it holds, or -1 for one this program does not know.
struct RecordLayout {
  std::vector<int> columnOfField;
};
// The layout of a header line (without its line end, after the byte-order
// mark, in the file's encoding); false when it is no record's header: it
// must hold the time and at least one value the program knows.
bool ReadRecordHeader(const char* line, std::size_t length, bool utf8, RecordLayout* layout);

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
// The file at a UTF-8 path.
RecordReading ReadRecordFile(const std::string& path, ReadProgress* progress = nullptr);

// The files of the session that the file at `path` belongs to, in order,
// from its folder: the parts a session was split into. Only `path` itself
// when its name is no session record's or its folder cannot be listed.
std::vector<std::string> SessionRecordParts(const std::string& path);
// The files in order as one record: their rows joined; the status of the
// first file that is not whole (a refused first file refuses the whole).
RecordReading ReadSessionRecord(const std::vector<std::string>& paths,
                                ReadProgress* progress = nullptr);

// One row back from its line (without its line end) in the columns the
// program writes; false when it is none.
bool ParseRecordRow(const char* line, std::size_t length, RecordRow* row);
// The same in a file's own layout.
bool ParseRecordRow(const RecordLayout& layout, const char* line, std::size_t length,
                    RecordRow* row);

// The rows as the samples of a store of the rows' own size (at least one).
void FillTrendStore(const std::vector<RecordRow>& rows, TrendStore& store);
