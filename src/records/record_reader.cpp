/*
 * Reads session records into rows, from a single text up to a session split over several files. A
 * file is checked by its path, loaded whole into memory, and its header line is matched with the
 * column table to give a layout; the lines after it are parsed by that layout until the end, a
 * stop request or the first bad line. Rows read up to that point are kept. For a split session,
 * the files are found by their names and their rows joined in part order. The progress object is
 * shared with the caller: sizes and positions go out through it, and the stop request comes in.
 */
#include "records/record_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/utf8_file.h"
#include "records/csv_reading.h"
#include "records/record_columns.h"
#include "records/record_names.h"
#include "records/text_encoding.h"
#include "screen/texts.h"

namespace fs = std::filesystem;

namespace {

// Field i is column i, the order of the column table. Built once, on the first call, and shared
// from then on.
const RecordLayout& WrittenLayout() {
  static const RecordLayout layout = [] {
    RecordLayout written;
    for (int i = 0; i < kRecordColumnCount; ++i) written.columnOfField.push_back(i);
    return written;
  }();
  return layout;
}

int ColumnOfHeader(const std::string& header) {
  for (int i = 0; i < kRecordColumnCount; ++i) {
    if (header == kRecordColumns[i].header) return i;
  }
  // Marks a header the table does not know; ParseRecordRow then skips that field in each row.
  return -1;
}

bool IsBlank(const char* line, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r') return false;
  }
  return true;
}

// The end of the line at `at`, without its CR LF or LF; false when it has
// no line end. *next is where the next line begins.
bool LineAt(const char* bytes, std::size_t length, std::size_t at, std::size_t* end,
            std::size_t* next) {
  const void* found = std::memchr(bytes + at, '\n', length - at);
  if (found == nullptr) return false;
  // The CR is dropped only if it lies at or after `at`, so an empty line never reaches back into
  // the line before it.
  const std::size_t newline = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
  *end = newline > at && bytes[newline - 1] == '\r' ? newline - 1 : newline;
  *next = newline + 1;
  return true;
}

// What the file at `path` is, before it is read: the refusals that need no
// reading, else Whole.
RecordReadStatus StatusOfPath(const std::string& path) {
  if (path.empty()) return RecordReadStatus::Missing;
  std::error_code error;
  fs::path where;
  if (!Utf8Path(path.c_str(), &where)) return RecordReadStatus::Missing;
  const fs::file_status status = fs::status(where, error);
  // Other failures of the query are let through: opening the file then decides between missing and
  // no access.
  if (status.type() == fs::file_type::not_found) return RecordReadStatus::Missing;
  if (status.type() == fs::file_type::directory) return RecordReadStatus::Folder;
  const std::uintmax_t size = fs::file_size(where, error);
  if (!error && size > kLargestRecordBytes) return RecordReadStatus::TooLarge;
  return RecordReadStatus::Whole;
}

}  // namespace

bool RecordWasRefused(RecordReadStatus status) {
  switch (status) {
    case RecordReadStatus::Whole:
    case RecordReadStatus::Cut:
    case RecordReadStatus::Damaged:
      return false;
    case RecordReadStatus::Missing:
    case RecordReadStatus::Folder:
    case RecordReadStatus::NoAccess:
    case RecordReadStatus::TooLarge:
    case RecordReadStatus::NotARecord:
      return true;
  }
  // Reached only by a value outside the enumeration, which counts as refused.
  return true;
}

// Null for exactly the statuses RecordWasRefused lets pass; a new status needs its place in both
// switches.
const char* RecordRefusalText(RecordReadStatus status) {
  switch (status) {
    case RecordReadStatus::Whole:
    case RecordReadStatus::Cut:
    case RecordReadStatus::Damaged:
      return nullptr;
    case RecordReadStatus::Missing:
      return texts::kRecordMissing;
    case RecordReadStatus::Folder:
      return texts::kRecordIsFolder;
    case RecordReadStatus::NoAccess:
      return texts::kRecordNoAccess;
    case RecordReadStatus::TooLarge:
      return texts::kRecordTooLarge;
    case RecordReadStatus::NotARecord:
      return texts::kNotARecord;
  }
  return texts::kNotARecord;
}

bool ReadRecordHeader(const char* line, std::size_t length, bool utf8, RecordLayout* layout) {
  // The table's headers are in the program's encoding, so the line is converted before it is
  // compared.
  const std::string text = ProgramTextOf(std::string_view(line, length),
                                         utf8 ? FileEncoding::Utf8 : FileEncoding::Cp1251);
  std::vector<std::string> fields;
  if (!SplitCsvLine(text.data(), text.size(), &fields)) return false;
  // Holds one entry for each field of the file: time, an unknown column and column 3 give {0, -1,
  // 3}.
  RecordLayout read;
  bool hasTime = false, hasValue = false;
  for (const std::string& field : fields) {
    int column = ColumnOfHeader(field);
    // A column named twice is read from its first field only.
    if (std::find(read.columnOfField.begin(), read.columnOfField.end(), column) !=
        read.columnOfField.end()) {
      column = -1;
    }
    // Tested after the check for repeats, so that a repeated column adds nothing here.
    hasTime = hasTime || column == kRecordTimeColumn;
    hasValue = hasValue || (column >= 0 && column != kRecordTimeColumn);
    read.columnOfField.push_back(column);
  }
  // A time column and at least one other known column make a record; with less, the caller's
  // layout stays untouched.
  if (!hasTime || !hasValue) return false;
  *layout = std::move(read);
  return true;
}

bool ParseRecordRow(const RecordLayout& layout, const char* line, std::size_t length,
                    RecordRow* row) {
  std::vector<std::string> fields;
  // A row must have as many fields as the header, unknown columns included; a shorter or longer
  // one is refused, not filled up.
  if (!SplitCsvLine(line, length, &fields) || fields.size() != layout.columnOfField.size()) {
    return false;
  }
  // Columns the file lacks keep the values of a new RecordRow. The caller's row changes only after
  // every known field was read.
  RecordRow parsed;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int column = layout.columnOfField[i];
    if (column >= 0 && !kRecordColumns[column].read(fields[i], &parsed)) return false;
  }
  *row = parsed;
  return true;
}

// For a line in the program's own column order, with no header to go by.
bool ParseRecordRow(const char* line, std::size_t length, RecordRow* row) {
  return ParseRecordRow(WrittenLayout(), line, length, row);
}

namespace {

// The text of one file of a reading whose progress counts `before` bytes
// of the files read before it.
RecordReading ReadRecordTextFrom(const char* bytes, std::size_t length, ReadProgress* progress,
                                 std::uint64_t before) {
  RecordReading reading;
  const bool marked = HasUtf8Mark(std::string_view(bytes, length));
  std::size_t at = marked ? kUtf8MarkLength : 0;
  std::size_t end = 0, next = 0;
  if (!LineAt(bytes, length, at, &end, &next)) return reading;  // NotARecord
  RecordLayout layout;
  // The header line alone settles the encoding.
  const bool utf8 =
      EncodingOfLine(std::string_view(bytes + at, end - at), marked) == FileEncoding::Utf8;
  if (!ReadRecordHeader(bytes + at, end - at, utf8, &layout)) return reading;
  reading.status = RecordReadStatus::Whole;
  // A guess of 80 bytes a row, to spare regrowth: 8000 bytes left reserve 101 rows. A wrong guess
  // does not change the result.
  reading.rows.reserve((length - next) / 80 + 1);
  at = next;
  std::size_t lineNumber = 1;
  while (at < length) {
    if (progress != nullptr && (lineNumber & 4095) == 0) {
      progress->done.store(before + at, std::memory_order_relaxed);
      if (progress->stop.load(std::memory_order_relaxed)) break;
    }
    ++lineNumber;
    if (!LineAt(bytes, length, at, &end, &next)) {
      if (IsBlank(bytes + at, length - at)) break;  // trailing blanks end no row
      // A last line without its line end is not parsed even if it looks complete: a value of 12.5
      // cut to "12" would still read as a number.
      reading.status = RecordReadStatus::Cut;
      reading.stoppedAtLine = lineNumber;
      break;
    }
    RecordRow row;
    if (IsBlank(bytes + at, end - at)) {
      at = next;
      continue;
    }
    // Reading ends at the first bad line; the rows before it stay and nothing after it is tried.
    if (!ParseRecordRow(layout, bytes + at, end - at, &row)) {
      reading.status = RecordReadStatus::Damaged;
      reading.stoppedAtLine = lineNumber;
      break;
    }
    reading.rows.push_back(row);
    at = next;
  }
  return reading;
}

RecordReading ReadPartFile(const std::string& path, ReadProgress* progress, std::uint64_t before) {
  RecordReading refused;
  refused.status = StatusOfPath(path);
  if (refused.status != RecordReadStatus::Whole) return refused;
  std::FILE* file = OpenUtf8File(path.c_str(), "rb");
  if (file == nullptr) {
    // The file can vanish between the path check and the opening, so missing is told apart here
    // once more. errno must be read before another call can change it.
    refused.status = errno == ENOENT ? RecordReadStatus::Missing : RecordReadStatus::NoAccess;
    return refused;
  }
  std::string bytes;
  bool readable = std::fseek(file, 0, SEEK_END) == 0;
  const long size = readable ? std::ftell(file) : -1;
  // Checked again on the open file, because the path check lets a file pass when its size can't be
  // had, and the file may have grown since.
  if (size > 0 && static_cast<std::uint64_t>(size) > kLargestRecordBytes) {
    std::fclose(file);
    refused.status = RecordReadStatus::TooLarge;
    return refused;
  }
  if (size > 0) bytes.resize(static_cast<std::size_t>(size));
  readable = readable && std::fseek(file, 0, SEEK_SET) == 0;
  const std::size_t got =
      readable && !bytes.empty() ? std::fread(&bytes[0], 1, bytes.size(), file) : 0;
  // A file that opens but gives nothing where it has bytes (locked ranges).
  const bool failed = !readable || std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    refused.status = RecordReadStatus::NoAccess;
    return refused;
  }
  // Fewer bytes can arrive than were measured, for instance when the file was shortened meanwhile;
  // the unread rest must not be parsed as text.
  bytes.resize(got);
  return ReadRecordTextFrom(bytes.data(), bytes.size(), progress, before);
}

// Serves the progress only, so an unknown size counts as 0 and the file is still read.
std::uint64_t SizeOf(const std::string& path) {
  std::error_code error;
  fs::path where;
  if (!Utf8Path(path.c_str(), &where)) return 0;
  const std::uintmax_t size = fs::file_size(where, error);
  return error ? 0 : size;
}

}  // namespace

// Reports the position through `progress` but leaves its total to the caller.
RecordReading ReadRecordText(const char* bytes, std::size_t length, ReadProgress* progress) {
  return ReadRecordTextFrom(bytes, length, progress, 0);
}

RecordReading ReadRecordFile(const std::string& path, ReadProgress* progress) {
  if (progress != nullptr) progress->total.store(SizeOf(path), std::memory_order_relaxed);
  return ReadPartFile(path, progress, 0);
}

std::vector<std::string> SessionRecordParts(const std::string& path) {
  // The asked path alone is the answer whenever its name is no session record or the folder yields
  // nothing, so the list is never empty.
  std::vector<std::string> parts{path};
  fs::path where;
  std::string askedName;
  if (!Utf8Path(path.c_str(), &where) || !Utf8OfPath(where.filename(), &askedName)) return parts;
  SessionRecordName asked;
  if (!ParseSessionRecordName(askedName, &asked)) return parts;
  std::vector<SessionRecordName> found;
  std::error_code error;
  // A bare file name is looked up in the current folder, and its parts are given back as bare
  // names too.
  const fs::path folder = where.has_parent_path() ? where.parent_path() : fs::path(".");
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    SessionRecordName name;
    std::string text;
    if (!Utf8OfPath(it->path().filename(), &text)) continue;
    if (ParseSessionRecordName(text, &name) && SameSession(name, asked)) found.push_back(name);
  }
  if (found.empty()) return parts;
  // Parts before the asked one are included: opening part 3 gives the session from its first file
  // found.
  std::sort(found.begin(), found.end(), RecordNameBefore);
  parts.clear();
  for (const SessionRecordName& name : found) {
    // Building the name from its parsed pieces gives the file's own name again, since the parser
    // accepts one spelling for each.
    std::string part = RecordNameOf(name);
    if (where.has_parent_path() && !Utf8OfPath(folder / fs::u8path(part), &part)) continue;
    parts.push_back(part);
  }
  if (parts.empty()) parts.push_back(path);
  return parts;
}

RecordReading ReadSessionRecord(const std::vector<std::string>& paths, ReadProgress* progress) {
  std::vector<std::uint64_t> sizes;
  std::uint64_t total = 0;
  // One size for each path, at the same index, unknown ones as 0; the loop below relies on this.
  for (const std::string& path : paths) total += sizes.emplace_back(SizeOf(path));
  if (progress != nullptr) progress->total.store(total, std::memory_order_relaxed);
  RecordReading joined;
  std::uint64_t before = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // Stopping before the first file leaves the status at NotARecord; later on, the rows joined so
    // far are returned.
    if (progress != nullptr && progress->stop.load(std::memory_order_relaxed)) break;
    RecordReading part = ReadPartFile(paths[i], progress, before);
    // Added for refused parts too, since the total includes them: with sizes 1000, 500 and 700 the
    // third part counts from 1500.
    before += sizes[i];
    // A refused first part ends the reading with its own status, whatever the other parts hold.
    if (i == 0 && RecordWasRefused(part.status)) return part;
    if (i == 0) joined.status = RecordReadStatus::Whole;
    const bool note = joined.status == RecordReadStatus::Whole;
    if (RecordWasRefused(part.status)) {
      // A later part that is gone or foreign: the rows of the others stand.
      if (note) joined.status = RecordReadStatus::Damaged, joined.stoppedInPart = i;
      continue;
    }
    if (note && part.status != RecordReadStatus::Whole) {
      joined.status = part.status;
      joined.stoppedAtLine = part.stoppedAtLine;
      joined.stoppedInPart = i;
    }
    // A cut or damaged part still gives the rows before its bad line.
    joined.rows.insert(joined.rows.end(), part.rows.begin(), part.rows.end());
  }
  return joined;
}

void FillTrendStore(const std::vector<RecordRow>& rows, TrendStore& store) {
  // Adds to what the store already holds, in row order; nothing is cleared first.
  for (const RecordRow& row : rows) store.Append(SampleOf(row.time.unixMs, row.values));
}
