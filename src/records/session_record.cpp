/*
 * Formats the record's header and rows as CSV in a fixed buffer and puts them in the file one
 * whole line at a time. The append helpers move the length on only for what fitted, and the two
 * formatters turn a misfit into length 0. SessionRecord formats into line_ and hands it to
 * AppendWholeLine, which cuts the file back to the last whole line when a write fails. A failure
 * closes the file and leaves one outcome to be taken.
 */
#include "records/session_record.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "files/utf8_file.h"
#include "records/record_columns.h"
#include "records/text_encoding.h"

namespace {

bool AppendSeparator(char* buffer, std::size_t capacity, std::size_t* length) {
  return AppendRaw(",", 1, buffer, capacity, length);
}

}  // namespace

bool AppendRaw(const char* text, std::size_t count, char* buffer, std::size_t capacity,
               std::size_t* length) {
  // One byte is kept for the NUL: with capacity 8 and length 5, two more bytes fit and three do
  // not.
  if (*length + count >= capacity) return false;
  std::memcpy(buffer + *length, text, count);
  *length += count;
  buffer[*length] = '\0';
  return true;
}

bool AppendCsvField(const char* text, char* buffer, std::size_t capacity, std::size_t* length) {
  const bool quoted = std::strpbrk(text, ",\"\r\n") != nullptr;
  if (!quoted) return AppendRaw(text, std::strlen(text), buffer, capacity, length);
  const std::size_t start = *length;
  bool fits = AppendRaw("\"", 1, buffer, capacity, length);
  // Each quote is doubled as it is copied: a"b becomes "a""b". If any piece does not fit, the
  // length goes back to the field's start, so no half field is counted.
  for (const char* c = text; fits && *c != '\0'; ++c) {
    fits = *c == '"' ? AppendRaw("\"\"", 2, buffer, capacity, length)
                     : AppendRaw(c, 1, buffer, capacity, length);
  }
  fits = fits && AppendRaw("\"", 1, buffer, capacity, length);
  if (!fits) *length = start;
  return fits;
}

std::size_t FormatRecordHeader(char* buffer, std::size_t capacity) {
  std::size_t length = 0;
  bool fits = capacity > 0;
  for (int i = 0; fits && i < kRecordColumnCount; ++i) {
    if (i > 0) fits = AppendSeparator(buffer, capacity, &length);
    fits = fits && AppendCsvField(kRecordColumns[i].header, buffer, capacity, &length);
  }
  if (!fits) return 0;
  const std::string line = std::string(kUtf8Mark) +
                           FileTextOf(std::string_view(buffer, length), FileEncoding::Utf8) +
                           "\r\n";
  // The mark, the conversion and the line end add to what fitted above, so the size is checked
  // again; the copy takes the string's NUL along.
  if (line.size() >= capacity) return 0;
  std::memcpy(buffer, line.data(), line.size() + 1);
  return line.size();
}

// 0 is free to mean failure, as a row that fits has at least its CR LF.
std::size_t FormatRecordRow(const RecordRow& row, char* buffer, std::size_t capacity) {
  if (capacity == 0) return 0;
  std::size_t length = 0;
  bool fits = true;
  for (int i = 0; fits && i < kRecordColumnCount; ++i) {
    if (i > 0) fits = AppendSeparator(buffer, capacity, &length);
    fits = fits && kRecordColumns[i].write(row, buffer, capacity, &length);
  }
  fits = fits && AppendRaw("\r\n", 2, buffer, capacity, &length);
  return fits ? length : 0;
}

bool AppendWholeLine(RecordFile& file, const char* line, std::size_t length,
                     std::uint64_t* wholeBytes) {
  if (file.Append(line, length)) {
    *wholeBytes += length;
    return true;
  }
  // *wholeBytes has not moved: if 30 of 80 bytes went in after 300 whole ones, the file goes from
  // 330 back to 300.
  file.CutBack(*wholeBytes);
  return false;
}

bool StdRecordFile::Open(const char* path) {
  Close();
  auto* file = OpenUtf8File(path, "wb");
  // Unbuffered: each line goes to the system in one write, and nothing of a
  // line that failed waits in a buffer to be written at the close.
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  file_ = file;
  return file_ != nullptr;
}

bool StdRecordFile::CutBack(std::uint64_t size) {
  return CutOpenFileBack(static_cast<std::FILE*>(file_), size);
}

bool CutOpenFileBack(std::FILE* file, std::uint64_t size) {
  if (file == nullptr) return false;
  // Cutting alone need not move the stream's position; the seek makes the next write start at the
  // new end.
  return TruncateOpenFile(file, size) && std::fseek(file, 0, SEEK_END) == 0;
}

bool StdRecordFile::Append(const char* bytes, std::size_t length) {
  auto* file = static_cast<std::FILE*>(file_);
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes, 1, length, file) == length;
  // The flush comes first in the test, so it is done after a short write too; both must succeed.
  return std::fflush(file) == 0 && written;
}

void StdRecordFile::Close() {
  auto* file = static_cast<std::FILE*>(file_);
  // Cleared first, so a second Close, such as the destructor's, does nothing.
  file_ = nullptr;
  if (file != nullptr) std::fclose(file);
}

bool SessionRecord::Begin(const char* path) {
  End();
  if (!file_.Open(path)) {
    Fail(FileOutcome::OpenFailed);
    return false;
  }
  open_ = true;
  wholeBytes_ = 0;
  const std::size_t length = FormatRecordHeader(line_, sizeof line_);
  if (length == 0 || !AppendWholeLine(file_, line_, length, &wholeBytes_)) {
    Fail(FileOutcome::WriteFailed);
  }
  // False after a failed header too, since Fail clears open_.
  return open_;
}

void SessionRecord::Write(const RecordRow& row) {
  if (!open_) return;
  const std::size_t length = FormatRecordRow(row, line_, sizeof line_);
  if (length == 0 || !AppendWholeLine(file_, line_, length, &wholeBytes_)) {
    Fail(FileOutcome::WriteFailed);
  }
}

// Leaves a failure not yet taken in place, so it can still be told after the end.
void SessionRecord::End() {
  if (open_) file_.Close();
  open_ = false;
}

FileOutcome SessionRecord::TakeOutcome() {
  const FileOutcome outcome = failureToReport_;
  failureToReport_ = FileOutcome::Ok;
  return outcome;
}

// Holds one outcome: a second failure before TakeOutcome replaces the first.
void SessionRecord::Fail(FileOutcome outcome) {
  file_.Close();
  open_ = false;
  failureToReport_ = outcome;
}
