#include "records/session_record.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "screen/texts.h"
#include "files/utf8_file.h"

namespace {

bool AppendRaw(const char* text, std::size_t count, char* buffer, std::size_t capacity,
               std::size_t* length) {
  if (*length + count >= capacity) return false;
  std::memcpy(buffer + *length, text, count);
  *length += count;
  buffer[*length] = '\0';
  return true;
}

bool AppendSeparator(char* buffer, std::size_t capacity, std::size_t* length) {
  return AppendRaw(",", 1, buffer, capacity, length);
}

// The shortest text that reads back as the same float: "5.5", "12.34",
// "nan", "inf". std::to_chars never uses the locale.
bool AppendFloat(float value, char* buffer, std::size_t capacity, std::size_t* length) {
  char text[48];
  const auto result = std::to_chars(text, text + sizeof text, value);
  if (result.ec != std::errc()) return false;
  return AppendRaw(text, static_cast<std::size_t>(result.ptr - text), buffer, capacity, length);
}

bool AppendUnsigned(unsigned value, char* buffer, std::size_t capacity, std::size_t* length) {
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return AppendRaw(text, static_cast<std::size_t>(result.ptr - text), buffer, capacity, length);
}

}  // namespace

bool AppendCsvField(const char* text, char* buffer, std::size_t capacity, std::size_t* length) {
  const bool quoted = std::strpbrk(text, ",\"\r\n") != nullptr;
  if (!quoted) return AppendRaw(text, std::strlen(text), buffer, capacity, length);
  const std::size_t start = *length;
  bool fits = AppendRaw("\"", 1, buffer, capacity, length);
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
  for (int i = 0; fits && i < texts::kRecordColumnCount; ++i) {
    if (i > 0) fits = AppendSeparator(buffer, capacity, &length);
    fits = fits && AppendCsvField(texts::kRecordHeader[i], buffer, capacity, &length);
  }
  fits = fits && AppendRaw("\r\n", 2, buffer, capacity, &length);
  return fits ? length : 0;
}

std::size_t FormatRecordRow(const RecordRow& row, char* buffer, std::size_t capacity) {
  if (capacity == 0) return 0;
  std::size_t length = 0;
  char time[40];
  if (FormatIsoTime(row.time, time, sizeof time) == 0) return 0;
  char valves[9];
  for (int bit = 7; bit >= 0; --bit) valves[7 - bit] = (row.values.valveBits >> bit) & 1 ? '1' : '0';
  valves[8] = '\0';
  const Measurements& v = row.values;
  bool fits = AppendRaw(time, std::strlen(time), buffer, capacity, &length);
  for (float value : {v.p1, v.p2, v.temperature, v.flow}) {
    fits = fits && AppendSeparator(buffer, capacity, &length) &&
           AppendFloat(value, buffer, capacity, &length);
  }
  for (unsigned value : {unsigned{v.svrlCalculated}, unsigned{v.svrlActual}}) {
    fits = fits && AppendSeparator(buffer, capacity, &length) &&
           AppendUnsigned(value, buffer, capacity, &length);
  }
  fits = fits && AppendSeparator(buffer, capacity, &length) &&
         AppendRaw(valves, 8, buffer, capacity, &length);
  fits = fits && AppendSeparator(buffer, capacity, &length) &&
         AppendUnsigned(v.failureCode, buffer, capacity, &length);
  fits = fits && AppendSeparator(buffer, capacity, &length);
  if (row.mains >= 0) {
    fits = fits && AppendUnsigned(static_cast<unsigned>(row.mains), buffer, capacity, &length);
  }
  fits = fits && AppendSeparator(buffer, capacity, &length) &&
         AppendFloat(v.battery, buffer, capacity, &length);
  fits = fits && AppendSeparator(buffer, capacity, &length) &&
         AppendUnsigned(v.mode, buffer, capacity, &length);
  fits = fits && AppendRaw("\r\n", 2, buffer, capacity, &length);
  return fits ? length : 0;
}

bool AppendWholeLine(RecordFile& file, const char* line, std::size_t length,
                     std::uint64_t* wholeBytes) {
  if (file.Append(line, length)) {
    *wholeBytes += length;
    return true;
  }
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
  return TruncateOpenFile(file, size) && std::fseek(file, 0, SEEK_END) == 0;
}

bool StdRecordFile::Append(const char* bytes, std::size_t length) {
  auto* file = static_cast<std::FILE*>(file_);
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes, 1, length, file) == length;
  return std::fflush(file) == 0 && written;
}

void StdRecordFile::Close() {
  auto* file = static_cast<std::FILE*>(file_);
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
  return open_;
}

void SessionRecord::Write(const RecordRow& row) {
  if (!open_) return;
  const std::size_t length = FormatRecordRow(row, line_, sizeof line_);
  if (length == 0 || !AppendWholeLine(file_, line_, length, &wholeBytes_)) {
    Fail(FileOutcome::WriteFailed);
  }
}

void SessionRecord::End() {
  if (open_) file_.Close();
  open_ = false;
}

FileOutcome SessionRecord::TakeOutcome() {
  const FileOutcome outcome = failureToReport_;
  failureToReport_ = FileOutcome::Ok;
  return outcome;
}

void SessionRecord::Fail(FileOutcome outcome) {
  file_.Close();
  open_ = false;
  failureToReport_ = outcome;
}
