/*
 * Turns journal events into CSV lines and back, and keeps one file per local day in a folder.
 * Write names the file by the event's time, lets OpenFor switch files when that name changes, then
 * formats the line into line_ and flushes it. ReadJournalFile goes the other way through
 * ParseJournalLine. The formatters return the length, or 0 when the text does not fit. The open
 * file, its name and line_ are shared without a lock, so calls on one JournalDailyFile must not
 * overlap.
 */
#include "records/journal_file.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/utf8_file.h"
#include "records/csv_reading.h"
#include "records/record_folder.h"
#include "records/session_record.h"
#include "screen/texts.h"

namespace fs = std::filesystem;

namespace {

// Indexed by JournalKind, so the order must follow the enum. The names are also what
// ParseJournalLine looks up: after a renaming, lines written earlier with the old name are no
// longer read.
constexpr const char* kKindNames[kJournalKindCount] = {
    "link",      "session",     "failure",  "mains", "mode",      "command", "confirmed",
    "unconfirmed", "readback", "alarm",  "alarmgone", "ack",     "program"};

constexpr char kJournalPrefix[] = "orb-journal-";
constexpr char kJournalSuffix[] = ".csv";
constexpr std::size_t kJournalNameLength = 24;  // orb-journal-YYYYMMDD.csv

std::size_t Finish(int written, std::size_t capacity) {
  // snprintf returns the length the whole text would have, so a result equal to the capacity was
  // already cut: the 24 characters of a journal name need 25 bytes.
  return (written < 0 || static_cast<std::size_t>(written) >= capacity)
             ? 0
             : static_cast<std::size_t>(written);
}

bool EndLine(char* buffer, std::size_t capacity, std::size_t* length) {
  // Room for both characters and the zero byte: a length of 10 needs a capacity of 13.
  if (*length + 2 >= capacity) return false;
  buffer[(*length)++] = '\r';
  buffer[(*length)++] = '\n';
  buffer[*length] = '\0';
  return true;
}

void CopyCut(const std::string& text, char* out, std::size_t capacity) {
  const std::size_t count = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
}

}  // namespace

const char* JournalKindName(JournalKind kind) {
  const auto index = static_cast<int>(kind);
  return index >= 0 && index < kJournalKindCount ? kKindNames[index] : "";
}

bool JournalKindOfName(const char* name, JournalKind* kind) {
  for (int i = 0; i < kJournalKindCount; ++i) {
    if (std::strcmp(name, kKindNames[i]) == 0) {
      *kind = static_cast<JournalKind>(i);
      return true;
    }
  }
  return false;
}

void SetJournalText(JournalEvent& event, const char* text) {
  std::strncpy(event.text, text != nullptr ? text : "", sizeof event.text - 1);
  event.text[sizeof event.text - 1] = '\0';
}

std::size_t FormatJournalTime(WallTime time, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  const CivilTime c = LocalCivilTime(time);
  const std::int32_t offset = time.utcOffsetMinutes;
  // The sign is printed apart from the size, so that hours and minutes both stay positive: -210
  // gives "-03:30".
  const std::int32_t size = offset < 0 ? -offset : offset;
  return Finish(std::snprintf(buffer, capacity, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", c.year,
                              c.month, c.day, c.hour, c.minute, c.second, offset < 0 ? '-' : '+',
                              static_cast<int>(size / 60), static_cast<int>(size % 60)),
                capacity);
}

bool ParseJournalTime(const char* text, WallTime* time) {
  // 25 characters admit only the form that FormatJournalTime writes; milliseconds or a "Z", which
  // ParseIsoTime would take, change the length.
  return std::strlen(text) == 25 && ParseIsoTime(text, time);
}

std::size_t FormatJournalHeader(char* buffer, std::size_t capacity) {
  std::size_t length = 0;
  if (capacity == 0) return 0;
  buffer[0] = '\0';
  for (int i = 0; i < texts::kJournalFileColumnCount; ++i) {
    if (i > 0) {
      if (length + 1 >= capacity) return 0;
      buffer[length++] = ',';
      buffer[length] = '\0';
    }
    if (!AppendCsvField(texts::kJournalFileHeader[i], buffer, capacity, &length)) return 0;
  }
  return EndLine(buffer, capacity, &length) ? length : 0;
}

// After a return of 0 the buffer may hold the start of a line, so only the length tells whether it
// can be written.
std::size_t FormatJournalLine(const JournalEvent& event, char* buffer, std::size_t capacity) {
  char stamp[40];
  if (capacity == 0 || FormatJournalTime(event.time, stamp, sizeof stamp) == 0) return 0;
  const char* fields[4] = {stamp, JournalKindName(event.kind), event.text, event.recordName};
  std::size_t length = 0;
  buffer[0] = '\0';
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (length + 1 >= capacity) return 0;
      buffer[length++] = ',';
      buffer[length] = '\0';
    }
    if (!AppendCsvField(fields[i], buffer, capacity, &length)) return 0;
  }
  return EndLine(buffer, capacity, &length) ? length : 0;
}

bool ParseJournalLine(const char* line, std::size_t length, JournalEvent* event) {
  std::vector<std::string> fields;
  if (!SplitCsvLine(line, length, &fields) || fields.size() != 4) return false;
  // Filled apart, so that a refused line leaves the caller's event untouched.
  JournalEvent parsed;
  if (!ParseJournalTime(fields[0].c_str(), &parsed.time)) return false;
  if (!JournalKindOfName(fields[1].c_str(), &parsed.kind)) return false;
  CopyCut(fields[2], parsed.text, sizeof parsed.text);
  CopyCut(fields[3], parsed.recordName, sizeof parsed.recordName);
  *event = parsed;
  return true;
}

std::size_t JournalFileName(WallTime time, char* buffer, std::size_t capacity) {
  const CivilTime c = LocalCivilTime(time);
  return Finish(std::snprintf(buffer, capacity, "%s%04d%02d%02d%s", kJournalPrefix, c.year, c.month,
                              c.day, kJournalSuffix),
                capacity);
}

bool IsJournalFileName(const char* name) {
  // Checked first, because the fixed positions below rely on it: prefix in 0 to 11, date digits in
  // 12 to 19, suffix from 20.
  if (std::strlen(name) != kJournalNameLength) return false;
  if (std::strncmp(name, kJournalPrefix, 12) != 0 || std::strcmp(name + 20, kJournalSuffix) != 0) {
    return false;
  }
  for (int i = 12; i < 20; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

std::vector<JournalEvent> ReadJournalFile(const std::string& path) {
  std::vector<JournalEvent> events;
  std::FILE* file = OpenUtf8File(path.c_str(), "rb");
  if (file == nullptr) return events;
  std::string line;
  int c;
  auto take = [&](bool whole) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    JournalEvent event;
    // A line that does not parse is skipped, and the reading goes on.
    if (whole && ParseJournalLine(line.data(), line.size(), &event)) events.push_back(event);
    line.clear();
  };
  while ((c = std::fgetc(file)) != EOF) {
    if (c == '\n') {
      take(true);
    } else if (line.size() < 4096) {
      // Bytes beyond 4096 are dropped up to the next line feed, which bounds the memory a damaged
      // file can take.
      line.push_back(static_cast<char>(c));
    }
  }
  // A last line without its line end was cut while it was written.
  std::fclose(file);
  return events;
}

void JournalDailyFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  name_[0] = '\0';
}

bool JournalDailyFile::OpenFor(const char* name) {
  // This empties name_, so the argument must not point into it; Write passes a buffer of its own.
  Close();
  std::error_code error;
  fs::path where;
  // A folder that is no UTF-8 names no file: refused like one that cannot be made.
  if (!Utf8Path(folder_.c_str(), &where)) return false;
  // A failure is not tested here: without the folder the listing below finds nothing and the
  // opening of the file fails.
  fs::create_directories(where, error);
  // The journals of old days beyond the limit go, oldest first; today's stays.
  // A name without a UTF-8 text is no journal of this program.
  std::vector<RecordFileEntry> journals;
  for (fs::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
    std::string entry;
    if (!Utf8OfPath(it->path().filename(), &entry)) continue;
    if (!IsJournalFileName(entry.c_str()) || entry == name) continue;
    std::error_code sizeError;
    const std::uintmax_t size = it->file_size(sizeError);
    if (!sizeError) journals.push_back({entry, size});
  }
  // Skipped in the loop and entered here once with size 0, so the bytes it already holds do not
  // count towards the limit.
  journals.push_back({name, 0});
  for (const std::string& old : RecordsToPrune(journals, kJournalFolderLimitBytes, 0)) {
    std::error_code removeError;
    fs::remove(where / old, removeError);  // a journal's name: ASCII
  }
  std::string path;
  if (!Utf8OfPath(where / name, &path)) return false;
  // Appending sends each write to the end, and the "+" allows the last byte to be read back.
  file_ = OpenUtf8File(path.c_str(), "a+b");
  if (file_ == nullptr) return false;
  std::strncpy(name_, name, sizeof name_ - 1);
  std::fseek(file_, 0, SEEK_END);
  const long size = std::ftell(file_);
  if (size > 0) {
    // A line cut by an earlier end is closed, so the next one stays whole.
    std::fseek(file_, -1, SEEK_END);
    const int last = std::fgetc(file_);
    // C requires a seek between a read and a following write on one stream.
    std::fseek(file_, 0, SEEK_END);
    if (last != '\n' && (std::fwrite("\r\n", 1, 2, file_) != 2 || std::fflush(file_) != 0)) {
      Close();
      return false;
    }
  } else {
    const std::size_t length = FormatJournalHeader(line_, sizeof line_);
    if (length == 0 || std::fwrite(line_, 1, length, file_) != length || std::fflush(file_) != 0) {
      Close();
      return false;
    }
  }
  return true;
}

bool JournalDailyFile::Write(const JournalEvent& event) {
  char name[kJournalRecordNameCapacity];
  if (JournalFileName(event.time, name, sizeof name) == 0) return false;
  // The first event of a new day has another name, so OpenFor closes the old file and opens the
  // next; an event with an earlier day's time goes back to that day's file.
  if ((file_ == nullptr || std::strcmp(name, name_) != 0) && !OpenFor(name)) return false;
  const std::size_t length = FormatJournalLine(event, line_, sizeof line_);
  if (length == 0) return false;
  const bool written = std::fwrite(line_, 1, length, file_) == length;
  // The flush comes even after a short write, and it shows errors that a buffered fwrite has not
  // met yet. When the file is reopened, OpenFor ends a partly written line before anything is
  // added.
  if (std::fflush(file_) != 0 || !written) {
    Close();  // tried afresh at the next event
    return false;
  }
  return true;
}
