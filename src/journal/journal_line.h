// One line of the event journal's daily file: the event's local time stamp
// to the second with its offset, its kind, its text and the session
// record's file name while a session is open. The columns follow one table
// (journal_line.cpp); the reader finds them by the file's header, so that a
// file of a later version with more columns, or lines with fields beyond
// those the program knows, still read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/text_encoding.h"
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
  Alarm,         // an alarm came
  AlarmGone,     // an alarm went
  Acknowledged,  // the operator acknowledged an alarm
  Program,       // the program's start and end
};
constexpr int kJournalKindCount = 13;

// The fixed identifiers of the file: "link", "session", "failure", ...
const char* JournalKindName(JournalKind kind);
bool JournalKindOfName(const char* name, JournalKind* kind);

// Room for a parameters write that names all its values with their labels.
constexpr std::size_t kJournalTextCapacity = 1024;
// Room for the longest session record name (a site's in UTF-8).
constexpr std::size_t kJournalRecordNameCapacity = 128;
constexpr std::size_t kJournalSiteCapacity = 64;

struct JournalEvent {
  WallTime time;
  JournalKind kind = JournalKind::Link;
  char text[kJournalTextCapacity] = {};
  // UTF-8 (a file name); empty without a session record.
  char recordName[kJournalRecordNameCapacity] = {};
  // The site of a round's line (a text of the program); empty for none.
  char site[kJournalSiteCapacity] = {};
};

// Copies `text` into the event, cut to its capacity.
void SetJournalText(JournalEvent& event, const char* text);

// "2026-12-18T19:20:01+03:00", to the second; the length, 0 when it does not fit.
std::size_t FormatJournalTime(WallTime time, char* buffer, std::size_t capacity);
// Parses what FormatJournalTime writes; false for anything else.
bool ParseJournalTime(const char* text, WallTime* time);

// The header and one event as CSV lines ending in CR LF, in a file's
// encoding (the header of a new UTF-8 file begins with its byte-order
// mark); the length, 0 when it does not fit.
std::size_t FormatJournalHeader(char* buffer, std::size_t capacity,
                                FileEncoding encoding = FileEncoding::Utf8);
std::size_t FormatJournalLine(const JournalEvent& event, char* buffer, std::size_t capacity,
                              FileEncoding encoding = FileEncoding::Utf8);

// Where the columns stand in a file: for each field of its lines, the
// column of the table it holds, or -1 for one this program does not know.
struct JournalLayout {
  std::vector<int> columnOfField;
  FileEncoding encoding = FileEncoding::Utf8;
};
// The columns as the program writes them.
JournalLayout WrittenJournalLayout(FileEncoding encoding = FileEncoding::Utf8);
// The layout of a header line (without its line end and mark); false when
// the line is no journal header (it must name the time and the kind).
bool ReadJournalHeader(const char* line, std::size_t length, FileEncoding encoding,
                       JournalLayout* layout);
// One line (without its line end) back into an event; false for the header,
// a cut line or anything that is not an event line. Fields beyond the
// layout's are left unread.
bool ParseJournalLine(const JournalLayout& layout, const char* line, std::size_t length,
                      JournalEvent* event);
bool ParseJournalLine(const char* line, std::size_t length, JournalEvent* event);
