/*
 * Turns journal events into CSV lines and back through one table of columns, each pairing a header
 * with the functions that write and read its field. Writing walks the table in order. Reading goes
 * through a layout, which maps each field position of a file to a table column and carries the
 * file's encoding; it comes either from the written order or from a header line, so reordered or
 * unknown columns can still be read.
 */
#include "journal/journal_line.h"

#include <cstdio>
#include <cstring>

#include "records/csv_reading.h"
#include "records/session_record.h"

namespace {

// Indexed by the kind's numeric value, so the order must follow the enum. These words are stored
// in the files: once one is changed, lines already written with it no longer parse.
constexpr const char* kKindNames[kJournalKindCount] = {
    "link",        "session",  "failure", "mains",     "mode", "command", "confirmed",
    "unconfirmed", "readback", "alarm",   "alarmgone", "ack",  "program"};

// Cuts by bytes, leaving one for the terminator. The capacity must be at least 1, because 0 would
// wrap the unsigned subtraction.
void CopyCut(const std::string& text, char* out, std::size_t capacity) {
  const std::size_t count = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
}

// One column of the file: its header in the program's texts, the event's
// field in a file's encoding, and its reading back.
struct JournalColumn {
  const char* header;
  std::string (*write)(const JournalEvent& event, FileEncoding encoding);
  // False rejects the whole line; only the time and the kind can do that, as the other columns
  // accept whatever the field holds.
  bool (*read)(const std::string& field, FileEncoding encoding, JournalEvent* event);
};

std::string WriteTime(const JournalEvent& event, FileEncoding) {
  char stamp[40];
  // An empty result here makes FormatJournalLine refuse the event.
  return FormatJournalTime(event.time, stamp, sizeof stamp) > 0 ? std::string(stamp)
                                                                : std::string();
}
bool ReadTime(const std::string& field, FileEncoding, JournalEvent* event) {
  return ParseJournalTime(field.c_str(), &event->time);
}

std::string WriteKind(const JournalEvent& event, FileEncoding) {
  return JournalKindName(event.kind);
}
bool ReadKind(const std::string& field, FileEncoding, JournalEvent* event) {
  return JournalKindOfName(field.c_str(), &event->kind);
}

std::string WriteText(const JournalEvent& event, FileEncoding encoding) {
  return FileTextOf(event.text, encoding);
}
bool ReadText(const std::string& field, FileEncoding encoding, JournalEvent* event) {
  CopyCut(ProgramTextOf(field, encoding), event->text, sizeof event->text);
  return true;
}

// The record's name is a file name, UTF-8 in the program.
std::string WriteRecordName(const JournalEvent& event, FileEncoding encoding) {
  return encoding == FileEncoding::Utf8 ? std::string(event.recordName)
                                        : Cp1251FromUtf8(event.recordName);
}
bool ReadRecordName(const std::string& field, FileEncoding encoding, JournalEvent* event) {
  CopyCut(encoding == FileEncoding::Utf8 ? field : Utf8FromCp1251(field), event->recordName,
          sizeof event->recordName);
  return true;
}

std::string WriteSite(const JournalEvent& event, FileEncoding encoding) {
  return FileTextOf(event.site, encoding);
}
bool ReadSite(const std::string& field, FileEncoding encoding, JournalEvent* event) {
  CopyCut(ProgramTextOf(field, encoding), event->site, sizeof event->site);
  return true;
}

// The columns in the order they are written; a new one is appended here.
constexpr JournalColumn kJournalColumns[] = {
    {"Время / Time", WriteTime, ReadTime},
    {"Вид / Kind", WriteKind, ReadKind},
    {"Событие / Event", WriteText, ReadText},
    {"Запись сеанса / Session record", WriteRecordName, ReadRecordName},
    {"Объект / Site", WriteSite, ReadSite},
};
constexpr int kJournalColumnCount =
    static_cast<int>(sizeof kJournalColumns / sizeof kJournalColumns[0]);
// These two must match the places of the time and the kind in kJournalColumns.
constexpr int kTimeColumn = 0;
constexpr int kKindColumn = 1;

// Appends at *length and moves it on. After false the buffer may hold part of a line, so callers
// report length 0.
bool AppendFields(const std::string* fields, int count, char* buffer, std::size_t capacity,
                  std::size_t* length) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      if (*length + 1 >= capacity) return false;
      buffer[(*length)++] = ',';
      buffer[*length] = '\0';
    }
    if (!AppendCsvField(fields[i].c_str(), buffer, capacity, length)) return false;
  }
  // Room for CR, LF and the terminator: with a capacity of 100, a length of 97 still fits (bytes
  // 97, 98 and 99) and 98 is refused.
  if (*length + 2 >= capacity) return false;
  buffer[(*length)++] = '\r';
  buffer[(*length)++] = '\n';
  buffer[*length] = '\0';
  return true;
}

}  // namespace

const char* JournalKindName(JournalKind kind) {
  const auto index = static_cast<int>(kind);
  return index >= 0 && index < kJournalKindCount ? kKindNames[index] : "";
}

// The match is exact, case included; *kind is left untouched when no name fits.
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
  // strncpy writes no terminator when it cuts the text, so it is set here.
  event.text[sizeof event.text - 1] = '\0';
}

std::size_t FormatJournalTime(WallTime time, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  const CivilTime c = LocalCivilTime(time);
  const std::int32_t offset = time.utcOffsetMinutes;
  // The sign is printed apart from the magnitude: -210 minutes gives size 210 and "-03:30", where
  // dividing the negative offset would put a minus in both numbers.
  const std::int32_t size = offset < 0 ? -offset : offset;
  const int written =
      std::snprintf(buffer, capacity, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", c.year, c.month,
                    c.day, c.hour, c.minute, c.second, offset < 0 ? '-' : '+',
                    static_cast<int>(size / 60), static_cast<int>(size % 60));
  // snprintf returns the length it needed, so a result that reaches the capacity means a cut stamp
  // and counts as failure.
  return written < 0 || static_cast<std::size_t>(written) >= capacity
             ? 0
             : static_cast<std::size_t>(written);
}

bool ParseJournalTime(const char* text, WallTime* time) {
  // 25 is the length of a stamp as FormatJournalTime writes it, such as 2026-12-18T09:05:00+03:00;
  // text of another length is refused before parsing.
  return std::strlen(text) == 25 && ParseIsoTime(text, time);
}

std::size_t FormatJournalHeader(char* buffer, std::size_t capacity, FileEncoding encoding) {
  if (capacity == 0) return 0;
  std::string fields[kJournalColumnCount];
  for (int i = 0; i < kJournalColumnCount; ++i) {
    fields[i] = FileTextOf(kJournalColumns[i].header, encoding);
  }
  std::size_t length = 0;
  if (encoding == FileEncoding::Utf8) {
    // Equality is refused too, since the terminator goes right after the mark.
    if (capacity <= kUtf8MarkLength) return 0;
    std::memcpy(buffer, kUtf8Mark, kUtf8MarkLength);
    length = kUtf8MarkLength;
  }
  buffer[length] = '\0';
  return AppendFields(fields, kJournalColumnCount, buffer, capacity, &length) ? length : 0;
}

std::size_t FormatJournalLine(const JournalEvent& event, char* buffer, std::size_t capacity,
                              FileEncoding encoding) {
  if (capacity == 0) return 0;
  std::string fields[kJournalColumnCount];
  for (int i = 0; i < kJournalColumnCount; ++i) {
    fields[i] = kJournalColumns[i].write(event, encoding);
  }
  // A line without a time would be rejected when read back, so none is written.
  if (fields[kTimeColumn].empty()) return 0;
  std::size_t length = 0;
  buffer[0] = '\0';
  return AppendFields(fields, kJournalColumnCount, buffer, capacity, &length) ? length : 0;
}

JournalLayout WrittenJournalLayout(FileEncoding encoding) {
  JournalLayout layout;
  layout.encoding = encoding;
  for (int i = 0; i < kJournalColumnCount; ++i) layout.columnOfField.push_back(i);
  return layout;
}

// The caller strips any byte-order mark first, or the first header would not match. The line is
// converted before splitting because the table holds its headers in the program's texts.
bool ReadJournalHeader(const char* line, std::size_t length, FileEncoding encoding,
                       JournalLayout* layout) {
  const std::string text = ProgramTextOf(std::string_view(line, length), encoding);
  std::vector<std::string> fields;
  if (!SplitCsvLine(text.data(), text.size(), &fields)) return false;
  JournalLayout read;
  read.encoding = encoding;
  bool seen[kJournalColumnCount] = {};
  for (const std::string& field : fields) {
    int column = -1;
    for (int i = 0; i < kJournalColumnCount; ++i) {
      // A repeated header counts once; its second place gets -1, as an unknown one does, and is
      // skipped in parsing. Time, an unknown header, then Kind gives 0, -1, 1.
      if (!seen[i] && field == kJournalColumns[i].header) column = i;
    }
    if (column >= 0) seen[column] = true;
    read.columnOfField.push_back(column);
  }
  // Without both columns the line is no header and *layout stays as it was, so ReadJournalFile
  // goes on to try the same line as an event.
  if (!seen[kTimeColumn] || !seen[kKindColumn]) return false;
  *layout = std::move(read);
  return true;
}

bool ParseJournalLine(const JournalLayout& layout, const char* line, std::size_t length,
                      JournalEvent* event) {
  std::vector<std::string> fields;
  if (!SplitCsvLine(line, length, &fields)) return false;
  // Every column the layout names must be there; fields beyond it are a
  // later version's and are left.
  if (fields.size() < layout.columnOfField.size()) return false;
  // Filled apart from *event, so a line refused halfway changes nothing for the caller. Columns
  // the layout lacks keep the values of a fresh JournalEvent.
  JournalEvent parsed;
  for (std::size_t i = 0; i < layout.columnOfField.size(); ++i) {
    const int column = layout.columnOfField[i];
    if (column >= 0 && !kJournalColumns[column].read(fields[i], layout.encoding, &parsed)) {
      return false;
    }
  }
  *event = parsed;
  return true;
}

bool ParseJournalLine(const char* line, std::size_t length, JournalEvent* event) {
  static const JournalLayout written = WrittenJournalLayout();
  return ParseJournalLine(written, line, length, event);
}
