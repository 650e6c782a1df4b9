// The event journal's daily file: one event a line (journal_line.h), in
// "orb-journal-YYYYMMDD.csv" of the record folder, UTF-8 with a byte-order
// mark (a day's file begun in code page 1251 by an older version goes on in
// it). Written by the record writer's thread as its entry file, whole lines
// only; read back when the program starts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "journal/journal_line.h"
#include "records/file_outcome.h"
#include "records/record_writer.h"
#include "records/wall_time.h"

// The longest line a reader takes (a whole text in UTF-8, quotes doubled).
constexpr std::size_t kJournalLongestLine = 4 * kJournalTextCapacity + 256;
// The length of a day's file name, orb-journal-YYYYMMDD.csv.
constexpr std::size_t kJournalFileNameLength = 24;

// "orb-journal-20261218.csv" for the local date of `time`.
std::size_t JournalFileName(WallTime time, char* buffer, std::size_t capacity);
bool IsJournalFileName(const char* name);
// The journals together stay within this; the oldest days go first.
constexpr std::uint64_t kJournalFolderLimitBytes = std::uint64_t{20} << 20;

// Every event line of the file at `path`, in order, in the program's texts;
// blank lines, a cut last line and lines that are no event are skipped. An
// absent file gives none.
std::vector<JournalEvent> ReadJournalFile(const std::string& path);

// An event as the record writer carries it to this file, and back.
WriterEntry JournalEntryOf(const JournalEvent& event);
void JournalEventOfEntry(const WriterEntry& entry, JournalEvent* event);

// The daily file, on the record writer's thread only: each event goes to
// the file of its own local date, opened for appending (a header when it is
// new); at a new date the old file is closed and the journals are pruned
// (never today's). A file that cannot be written is tried again at the next
// event.
class JournalDailyFile final : public WriterEntryFile {
 public:
  JournalDailyFile() = default;
  ~JournalDailyFile() override { Close(); }
  JournalDailyFile(const JournalDailyFile&) = delete;
  JournalDailyFile& operator=(const JournalDailyFile&) = delete;

  void SetFolder(const std::string& folder) override { folder_ = folder; }
  std::size_t NameLength() const override { return kJournalFileNameLength; }
  // False when the line could not be written whole.
  bool Write(const JournalEvent& event);
  // An event posted through the writer; it names the record open then.
  bool Write(const WriterEntry& entry, const char* recordName) override;
  void Close() override;
  // The name of the file last written or tried, and how the last failed write failed.
  const char* LastName() const override { return tried_; }
  FileOutcome LastFailure() const override { return lastFailure_; }

 private:
  bool OpenFor(const char* name);

  std::string folder_;
  std::FILE* file_ = nullptr;
  char name_[kJournalRecordNameCapacity] = {};
  char tried_[kJournalRecordNameCapacity] = {};
  FileEncoding encoding_ = FileEncoding::Utf8;  // of the open file
  FileOutcome lastFailure_ = FileOutcome::Ok;
  // The text in UTF-8 (two bytes a Cyrillic letter), its quotes doubled.
  char line_[4 * kJournalTextCapacity + 256] = {};
};
