#include "journal/journal_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "files/utf8_file.h"
#include "records/csv_reading.h"
#include "records/record_folder.h"
#include "records/text_encoding.h"

namespace fs = std::filesystem;

namespace {

constexpr char kJournalPrefix[] = "orb-journal-";
constexpr char kJournalSuffix[] = ".csv";
constexpr std::size_t kJournalNameLength = 24;  // orb-journal-YYYYMMDD.csv

std::size_t Finish(int written, std::size_t capacity) {
  return (written < 0 || static_cast<std::size_t>(written) >= capacity)
             ? 0
             : static_cast<std::size_t>(written);
}

}  // namespace

std::size_t JournalFileName(WallTime time, char* buffer, std::size_t capacity) {
  const CivilTime c = LocalCivilTime(time);
  return Finish(std::snprintf(buffer, capacity, "%s%04d%02d%02d%s", kJournalPrefix, c.year, c.month,
                              c.day, kJournalSuffix),
                capacity);
}

bool IsJournalFileName(const char* name) {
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
  bool first = true;
  JournalLayout layout = WrittenJournalLayout();
  auto take = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view text(line);
    if (first) {
      // The header tells the encoding and where the columns stand; a file
      // without one is read in the columns the program writes.
      const bool marked = HasUtf8Mark(text);
      if (marked) text.remove_prefix(kUtf8MarkLength);
      const FileEncoding encoding = EncodingOfLine(text, marked);
      layout = WrittenJournalLayout(encoding);
      first = false;
      if (ReadJournalHeader(text.data(), text.size(), encoding, &layout)) {
        line.clear();
        return;
      }
    }
    JournalEvent event;
    if (ParseJournalLine(layout, text.data(), text.size(), &event)) events.push_back(event);
    line.clear();
  };
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    if (c == '\n') {
      take();
    } else if (line.size() < kJournalLongestLine) {
      line.push_back(static_cast<char>(c));
    }
  }
  // A last line without its line end was cut while it was written.
  std::fclose(file);
  return events;
}

// The event crosses the writer's queue as its bytes.
static_assert(std::is_trivially_copyable_v<JournalEvent>);
static_assert(sizeof(JournalEvent) <= kWriterEntryBytes,
              "a journal event outgrows the writer's entry");

WriterEntry JournalEntryOf(const JournalEvent& event) {
  WriterEntry entry;
  std::memcpy(entry.bytes, &event, sizeof event);
  return entry;
}

void JournalEventOfEntry(const WriterEntry& entry, JournalEvent* event) {
  std::memcpy(event, entry.bytes, sizeof *event);
}

void JournalDailyFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  name_[0] = '\0';
}

namespace {

// The journals of old days beyond the limit go, oldest first; today's stays
// whatever the days after it (a clock once set ahead) hold.
void PruneJournals(const fs::path& where, const char* today) {
  std::error_code error;
  std::vector<RecordFileEntry> journals;
  bool haveToday = false;
  for (fs::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
    std::string entry;  // a name without a UTF-8 text is no journal of this program
    if (!Utf8OfPath(it->path().filename(), &entry)) continue;
    if (!IsJournalFileName(entry.c_str())) continue;
    std::error_code sizeError;
    const std::uintmax_t size = it->file_size(sizeError);
    if (sizeError) continue;
    haveToday = haveToday || entry == today;
    journals.push_back({entry, size, entry == today});
  }
  if (!haveToday) journals.push_back({today, 0, true});
  for (const std::string& old : RecordsToPrune(journals, kJournalFolderLimitBytes, 0)) {
    std::error_code removeError;
    fs::remove(where / old, removeError);  // a journal's name: ASCII
  }
}

// The encoding of a file begun before: its first line's; an empty one is new.
FileEncoding EncodingOfFile(std::FILE* file) {
  char start[512];
  std::fseek(file, 0, SEEK_SET);
  const std::size_t got = std::fread(start, 1, sizeof start, file);
  std::string_view text(start, got);
  const bool marked = HasUtf8Mark(text);
  if (marked) text.remove_prefix(kUtf8MarkLength);
  const std::size_t end = text.find('\n');
  if (end != std::string_view::npos) text = text.substr(0, end);
  return EncodingOfLine(text, marked);
}

}  // namespace

bool JournalDailyFile::OpenFor(const char* name) {
  Close();
  std::snprintf(tried_, sizeof tried_, "%s", name);
  std::error_code error;
  fs::path where;
  std::string path;
  // A folder that is no UTF-8 names no file: refused like one that cannot be made.
  if (!Utf8Path(folder_.c_str(), &where)) {
    lastFailure_ = FileOutcome::OpenFailed;
    return false;
  }
  fs::create_directories(where, error);
  PruneJournals(where, name);
  if (Utf8OfPath(where / name, &path)) file_ = OpenUtf8File(path.c_str(), "a+b");
  if (file_ == nullptr) {
    lastFailure_ = FileOutcome::OpenFailed;
    return false;
  }
  std::strncpy(name_, name, sizeof name_ - 1);
  std::fseek(file_, 0, SEEK_END);
  const long size = std::ftell(file_);
  bool written = true;
  if (size > 0) {
    encoding_ = EncodingOfFile(file_);
    // A line cut by an earlier end is closed, so the next one stays whole.
    std::fseek(file_, -1, SEEK_END);
    const int last = std::fgetc(file_);
    std::fseek(file_, 0, SEEK_END);
    if (last != '\n') written = std::fwrite("\r\n", 1, 2, file_) == 2 && std::fflush(file_) == 0;
  } else {
    encoding_ = FileEncoding::Utf8;
    const std::size_t length = FormatJournalHeader(line_, sizeof line_, encoding_);
    written =
        length > 0 && std::fwrite(line_, 1, length, file_) == length && std::fflush(file_) == 0;
  }
  if (!written) {
    Close();
    lastFailure_ = FileOutcome::WriteFailed;
  }
  return written;
}

bool JournalDailyFile::Write(const WriterEntry& entry, const char* recordName) {
  JournalEvent event;
  JournalEventOfEntry(entry, &event);
  if (recordName != nullptr) {
    std::snprintf(event.recordName, sizeof event.recordName, "%s", recordName);
  }
  return Write(event);
}

bool JournalDailyFile::Write(const JournalEvent& event) {
  char name[kJournalRecordNameCapacity];
  if (JournalFileName(event.time, name, sizeof name) == 0) return false;
  if ((file_ == nullptr || std::strcmp(name, name_) != 0) && !OpenFor(name)) return false;
  const std::size_t length = FormatJournalLine(event, line_, sizeof line_, encoding_);
  if (length == 0) return false;
  const bool written = std::fwrite(line_, 1, length, file_) == length;
  if (std::fflush(file_) != 0 || !written) {
    Close();  // tried afresh at the next event
    lastFailure_ = FileOutcome::WriteFailed;
    return false;
  }
  return true;
}
