// The diagnostic line log: formatting, the bounded file and its rotation.
#include "link/line_log.h"

#include <cstring>

#include "link/civil_time.h"
#include "link/utf8_file.h"

namespace {

// Indexed by the numeric code of the kind, so the order must follow the enumerators; slot 0 serves
// codes that are not valid.
constexpr const char* kKindNames[kRequestKindCount + 1] = {
    "?",          "RemoteConnect",     "WritePaRefs",      "WriteQaRefs",
    "WriteQmRefs", "WriteRegime",      "SvrlStepUp",       "SvrlStepDown",
    "WriteValve",  "ReadMeasurements", "ReadRefs",         "ReadPowerStatus",
    "ReadParameters", "WriteParameters", "WriteFilterSwitch", "ReadFilterSettings",
    "WriteFilterSettings"};

// Appends "XX XX ..." of `bytes` to `out` at `*used`, never past `capacity`.
void AppendHex(char* out, std::size_t capacity, std::size_t* used, const std::uint8_t* bytes,
               std::uint32_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  // A pass adds at most three characters, a space and two digits; the margin of 4 keeps room for
  // the terminating zero, and bytes that do not fit are left out whole.
  for (std::uint32_t i = 0; i < count && *used + 4 < capacity; ++i) {
    if (i > 0) out[(*used)++] = ' ';
    out[(*used)++] = kDigits[bytes[i] >> 4];
    out[(*used)++] = kDigits[bytes[i] & 0x0F];
  }
  out[*used] = '\0';
}

void AppendText(char* out, std::size_t capacity, std::size_t* used, const char* text) {
  // snprintf returns the length the whole text would have had. With capacity 10 and 8 used, "abc"
  // gives 11, which the check below pulls back to 9, the place of the terminating zero.
  const int written = std::snprintf(out + *used, capacity - *used, "%s", text);
  if (written > 0) *used += static_cast<std::size_t>(written);
  if (*used >= capacity) *used = capacity - 1;
}

}  // namespace

const char* RequestKindName(RequestKind kind) {
  const int code = static_cast<int>(kind);
  return IsValidRequestKind(code) ? kKindNames[code] : kKindNames[0];
}

LineLog::LineLog(const char* path, Clock& clock, long rotateBytes)
    : clock_(clock), rotateBytes_(rotateBytes) {
  path_[0] = '\0';
  const std::size_t length = path != nullptr ? std::strlen(path) : 0;
  // The longest path taken is 775 bytes, which with ".1" and the zero fills 778. A longer one
  // leaves path_ empty, and that is what Refused tests.
  if (length + 2 < sizeof path_) std::memcpy(path_, path, length + 1);  // with room for ".1"
}

LineLog::~LineLog() {
  if (file_ != nullptr) std::fclose(file_);
}

// The line is put together on the stack before the lock is taken, so the other thread waits only
// for the write itself.
void LineLog::Attempt(const AttemptRecord& record) {
  char line[kLineCapacity];
  std::size_t used = 0;
  line[0] = '\0';
  AppendText(line, sizeof line, &used, "attempt ");
  AppendText(line, sizeof line, &used, RequestKindName(record.kind));
  AppendText(line, sizeof line, &used, " frame ");
  AppendHex(line, sizeof line, &used, record.frame, record.frameLength);
  AppendText(line, sizeof line, &used, " reply ");
  if (record.replyLength == 0) AppendText(line, sizeof line, &used, "-");
  AppendHex(line, sizeof line, &used, record.reply, record.replyLength);
  AppendText(line, sizeof line, &used, " ");
  AppendText(line, sizeof line, &used, AttemptOutcomeName(record.outcome));
  // In a Modbus exception reply the third byte is the exception code: 01 83 02 adds " 02". A
  // shorter reply has no such byte to read.
  if (record.outcome == AttemptOutcome::Exception && record.replyLength > 2) {
    char code[8];
    std::snprintf(code, sizeof code, " %02X", record.reply[2]);
    AppendText(line, sizeof line, &used, code);
  }
  std::lock_guard<std::mutex> guard(mutex_);
  WriteLine(line);
}

void LineLog::Event(const char* text) {
  std::lock_guard<std::mutex> guard(mutex_);
  WriteLine(text != nullptr ? text : "");
}

void LineLog::LinkOpened(const char* name, std::uint32_t generation) {
  char line[kPathCapacity + 48];
  // Capping the name at 777 bytes leaves room for the fixed words and a ten-digit generation, so a
  // long name cannot push the number off the line.
  std::snprintf(line, sizeof line, "link opened %.*s (generation %u)",
                static_cast<int>(kPathCapacity - 1), name != nullptr ? name : "",
                static_cast<unsigned>(generation));
  std::lock_guard<std::mutex> guard(mutex_);
  WriteLine(line);
}

void LineLog::LinkReleased(std::uint32_t generation) {
  char line[48];
  std::snprintf(line, sizeof line, "link released (generation %u)",
                static_cast<unsigned>(generation));
  std::lock_guard<std::mutex> guard(mutex_);
  WriteLine(line);
}

void LineLog::LinkRefused(const char* name, DeviceOutcome outcome) {
  char line[kPathCapacity + 48];
  FormatDeviceRefusal(line, sizeof line, name, outcome);
  std::lock_guard<std::mutex> guard(mutex_);
  WriteLine(line);
}

// Nothing sets healthy_ back to true, so one failed line shows here for the life of the log, even
// after Resume.
bool LineLog::Healthy() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return healthy_;
}

bool LineLog::TakeStoppedNotice() {
  std::lock_guard<std::mutex> guard(mutex_);
  const bool notice = stoppedNotice_;
  stoppedNotice_ = false;
  return notice;
}

// Only the stop is lifted: a notice not yet taken stays, and the next line opens the file again.
void LineLog::Resume() {
  std::lock_guard<std::mutex> guard(mutex_);
  stopped_ = false;
}

bool LineLog::OpenLocked() {
  if (file_ == nullptr && !Refused()) {
    // Opening waits for a line to write and is tried again at each line after a failure. Binary
    // mode keeps the line end one byte on Windows too.
    file_ = OpenUtf8File(path_, "ab");
    // Some C libraries give a file opened for appending the position 0
    // until its first write; the size check needs its end.
    if (file_ != nullptr) std::fseek(file_, 0, SEEK_END);
  }
  return file_ != nullptr;
}

bool LineLog::RotateLocked() {
  // Closed before the rename, since Windows does not normally rename a file that is still open
  // this way. The caller must have file_ open.
  std::fclose(file_);
  file_ = nullptr;
  char older[kPathCapacity + 2];
  std::snprintf(older, sizeof older, "%s.1", path_);
  RemoveUtf8File(older);  // rename does not replace an existing file everywhere
  // A folder or a file that cannot be removed in the older one's place.
  if (!RenameUtf8File(path_, older)) return false;
  OpenLocked();  // a new, empty file; a failure shows at the next line
  return true;
}

void LineLog::StopLocked() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  healthy_ = false;
  if (!stopped_) stoppedNotice_ = true;
  stopped_ = true;
}

// The size is checked before each line too: a log resumed on a file still at
// its bound rotates before it grows.
void LineLog::WriteLine(const char* text) {
  if (stopped_) return;
  if (!OpenLocked()) {
    healthy_ = false;
    return;
  }
  if (std::ftell(file_) >= rotateBytes_ && !RotateLocked()) {
    StopLocked();
    return;
  }
  // A rotation may have closed the old file and failed to open the new one, so the file is checked
  // again before it is used.
  if (!OpenLocked()) {
    healthy_ = false;
    return;
  }
  // Read with the lock held, so the stamps are taken in the order in which the lines are written.
  const CivilTime t = LocalCivilTime(clock_.Now());
  const int written =
      std::fprintf(file_, "%04d-%02d-%02d %02d:%02d:%02d.%03d %s\n", t.year, t.month, t.day,
                   t.hour, t.minute, t.second, t.millisecond, text);
  // Flushing each line hands it to the system at once, so it outlives a crash of the program.
  if (written < 0 || std::fflush(file_) != 0) healthy_ = false;
  const long size = std::ftell(file_);
  // The line that reaches the bound is written whole first: 80 bytes onto 1048500 give 1048580,
  // and the file is then rotated. A position that cannot be read also leads to a rotation.
  if ((size < 0 || size >= rotateBytes_) && !RotateLocked()) StopLocked();
}
