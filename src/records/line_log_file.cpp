// The line log's bounded file and its rotation, on the writer thread.
#include "records/line_log_file.h"

#include <cstring>

#include "calendar/civil_time.h"
#include "files/utf8_file.h"
#include "records/session_record.h"

bool StdLogFile::OpenForAppend(const char* path) {
  Close();
  file_ = OpenUtf8File(path, "ab");
  if (file_ == nullptr) return false;
  // Unbuffered, as the record: each line goes to the system in one write,
  // and nothing of a line that failed waits to be written after it.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  // Some C libraries give a file opened for appending the position 0
  // until its first write; the size check needs its end.
  std::fseek(file_, 0, SEEK_END);
  return true;
}

bool StdLogFile::CutBack(long size) {
  return size >= 0 && CutOpenFileBack(file_, static_cast<std::uint64_t>(size));
}

long StdLogFile::Size() {
  return file_ != nullptr ? std::ftell(file_) : -1;
}

bool StdLogFile::Append(const char* bytes, std::size_t length) {
  if (file_ == nullptr) return false;
  const bool written = std::fwrite(bytes, 1, length, file_) == length;
  return std::fflush(file_) == 0 && written;
}

void StdLogFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool StdLogFile::ReplaceOlder(const char* path, const char* older) {
  RemoveUtf8File(older);  // rename does not replace an existing file everywhere
  return RenameUtf8File(path, older);
}

LineLogFile::LineLogFile(const char* path, LogFile& file, long rotateBytes)
    : file_(file), rotateBytes_(rotateBytes) {
  path_[0] = '\0';
  const std::size_t length = path != nullptr ? std::strlen(path) : 0;
  if (length + 2 < sizeof path_) std::memcpy(path_, path, length + 1);  // with room for ".1"
}

void LineLogFile::Close() {
  if (open_) file_.Close();
  open_ = false;
}

bool LineLogFile::Open() {
  if (!open_ && !Refused()) open_ = file_.OpenForAppend(path_);
  return open_;
}

bool LineLogFile::Rotate() {
  Close();
  char older[kLineLogPathCapacity + 2];
  std::snprintf(older, sizeof older, "%s.1", path_);
  if (!file_.ReplaceOlder(path_, older)) return false;
  Open();  // a new, empty file; a failure shows at the next line
  return true;
}

void LineLogFile::Stop() {
  Close();
  healthy_.store(false);
  if (!stopped_) report_.Report(FileOutcome::RotateFailed);
  stopped_ = true;
}

void LineLogFile::Failed(FileOutcome outcome) {
  healthy_.store(false);
  if (failure_ != outcome) report_.Report(outcome);
  failure_ = outcome;
}

// The size is checked before each line too: a log resumed on a file still at
// its bound rotates before it grows.
void LineLogFile::Write(const LoggedLine& line) {
  if (line.resumeBefore) stopped_ = false;
  if (stopped_ || Refused()) return;
  if (!Open()) return Failed(FileOutcome::OpenFailed);
  if (file_.Size() >= rotateBytes_ && !Rotate()) return Stop();
  if (!Open()) return Failed(FileOutcome::OpenFailed);
  char text[kLineLogLineCapacity + 32];
  const CivilTime t = LocalCivilTime(line.time);
  const int length =
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d %s\n", t.year, t.month,
                    t.day, t.hour, t.minute, t.second, t.millisecond, line.text);
  const bool formatted = length > 0 && static_cast<std::size_t>(length) < sizeof text;
  // The end of the last whole line: a short write is cut back to it, so
  // that the log never ends in part of a line.
  const long wholeBytes = file_.Size();
  if (formatted && file_.Append(text, static_cast<std::size_t>(length))) {
    failure_ = FileOutcome::Ok;
    linesWritten_.fetch_add(1);
  } else {
    if (formatted) file_.CutBack(wholeBytes);
    Failed(FileOutcome::WriteFailed);
  }
  const long size = file_.Size();
  if ((size < 0 || size >= rotateBytes_) && !Rotate()) Stop();
}
