// The event journal's lines and its daily file: one event a line (local time
// stamp to the second with its offset, a kind, a text in Russian and the
// session record's file name while a session is open), in
// "orb-journal-YYYYMMDD.csv" of the record folder. Written by the record
// writer's thread, whole lines only; read back when the program starts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "records/wall_time.h"

enum class JournalKind : std::uint8_t {
  Link,
  Session,
  Failure,
  Mains,
  Mode,
  Command,
  Confirmed,
  Unconfirmed,
  ReadBack,
  Alarm,          // an alarm came
  AlarmGone,      // an alarm went
  Acknowledged,   // the operator acknowledged an alarm
  Program,        // the program's start and end
};
constexpr int kJournalKindCount = 13;

// The fixed identifiers of the file: "link", "session", "failure", ...
const char* JournalKindName(JournalKind kind);
bool JournalKindOfName(const char* name, JournalKind* kind);

// Room for a parameters write that names all its values with their labels.
constexpr std::size_t kJournalTextCapacity = 1024;
constexpr std::size_t kJournalRecordNameCapacity = 32;
// The length of a day's file name, orb-journal-YYYYMMDD.csv.
constexpr std::size_t kJournalFileNameLength = 24;

struct JournalEvent {
  WallTime time;
  JournalKind kind = JournalKind::Link;
  char text[kJournalTextCapacity] = {};
  char recordName[kJournalRecordNameCapacity] = {};  // empty without a session record
};

// Copies `text` into the event, cut to its capacity.
void SetJournalText(JournalEvent& event, const char* text);

// "2026-12-18T19:20:01+03:00", to the second; the length, 0 when it does not fit.
std::size_t FormatJournalTime(WallTime time, char* buffer, std::size_t capacity);
// Parses what FormatJournalTime writes; false for anything else.
bool ParseJournalTime(const char* text, WallTime* time);

// The header and one event as CSV lines ending in CR LF; the length, 0 when
// it does not fit.
std::size_t FormatJournalHeader(char* buffer, std::size_t capacity);
std::size_t FormatJournalLine(const JournalEvent& event, char* buffer, std::size_t capacity);
// One line (without its line end) back into an event; false for the header,
// a cut line or anything that is not an event line.
bool ParseJournalLine(const char* line, std::size_t length, JournalEvent* event);

// "orb-journal-20261218.csv" for the local date of `time`.
std::size_t JournalFileName(WallTime time, char* buffer, std::size_t capacity);
bool IsJournalFileName(const char* name);
// The journals together stay within this; the oldest days go first.
constexpr std::uint64_t kJournalFolderLimitBytes = std::uint64_t{20} << 20;

// Every event line of the file at `path`, in order; a cut last line and
// lines that are no event are skipped. An absent file gives none.
std::vector<JournalEvent> ReadJournalFile(const std::string& path);

// The daily file, on the record writer's thread only: each event goes to
// the file of its own local date, opened for appending (a header when it is
// new); at a new date the old file is closed and the journals are pruned.
// A file that cannot be written is tried again at the next event.
class JournalDailyFile {
 public:
  JournalDailyFile() = default;
  ~JournalDailyFile() { Close(); }
  JournalDailyFile(const JournalDailyFile&) = delete;
  JournalDailyFile& operator=(const JournalDailyFile&) = delete;

  void SetFolder(const std::string& folder) { folder_ = folder; }
  // False when the line could not be written whole.
  bool Write(const JournalEvent& event);
  void Close();

 private:
  bool OpenFor(const char* name);

  std::string folder_;
  std::FILE* file_ = nullptr;
  char name_[kJournalRecordNameCapacity] = {};
  char line_[2 * kJournalTextCapacity + 128] = {};  // the text, its quotes doubled
};
