// The diagnostic line log: formatting, and the hand-over to the writer thread.
#include "records/line_log.h"

#include <cstdio>

#include "screen/texts.h"

namespace {

// Appends "XX XX ..." of `bytes` to `out` at `*used`, never past `capacity`.
void AppendHex(char* out, std::size_t capacity, std::size_t* used, const std::uint8_t* bytes,
               std::uint32_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  // A byte takes up to three characters and the zero a fourth, so one that might not fit is
  // dropped whole, with the rest. Bytes 01 03 give "01 03".
  for (std::uint32_t i = 0; i < count && *used + 4 < capacity; ++i) {
    if (i > 0) out[(*used)++] = ' ';
    out[(*used)++] = kDigits[bytes[i] >> 4];
    out[(*used)++] = kDigits[bytes[i] & 0x0F];
  }
  out[*used] = '\0';
}

// snprintf returns the uncut length, so *used is pulled back onto the terminating zero: with a
// capacity of 8 and 5 used, a 5-character text gives 10, then 7. The space left thus stays at
// least 1, and later appends add nothing.
void AppendText(char* out, std::size_t capacity, std::size_t* used, const char* text) {
  const int written = std::snprintf(out + *used, capacity - *used, "%s", text);
  if (written > 0) *used += static_cast<std::size_t>(written);
  if (*used >= capacity) *used = capacity - 1;
}

}  // namespace

const char* LineLogStatusText(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::Ok:
      return nullptr;
    case FileOutcome::OpenFailed:
      return texts::kLineLogOpenFailed;
    case FileOutcome::WriteFailed:
      return texts::kLineLogWriteFailed;
    case FileOutcome::RotateFailed:
      return texts::kLineLogStopped;
    case FileOutcome::PathTooLong:
      return texts::kLineLogPathTooLong;
  }
  return nullptr;
}

LineLog::LineLog(const char* path, Clock& clock, RecordWriter& writer, LogFile& file,
                 long rotateBytes)
    : file_(path, file, rotateBytes), writer_(writer) {
  // Refused depends on the path alone, which stays as the constructor left it, so this and the
  // destructor's detach come in pairs.
  if (!file_.Refused()) writer_.AttachLineLog(file_, clock);
}

LineLog::~LineLog() {
  // Must come before file_ is destroyed, since the writer was given a reference to it.
  if (!file_.Refused()) writer_.DetachLineLog();
}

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
  // The length test keeps reply[2] within the reply: 01 83 02 adds " 02" after the outcome.
  if (record.outcome == AttemptOutcome::Exception && record.replyLength > 2) {
    char code[8];
    std::snprintf(code, sizeof code, " %02X", record.reply[2]);
    AppendText(line, sizeof line, &used, code);
  }
  Event(line);
}

void LineLog::Event(const char* text) {
  if (!file_.Refused()) writer_.PostLine(text);
}

void LineLog::LinkOpened(const char* name, std::uint32_t generation) {
  char line[kPathCapacity + 48];
  // The name is capped at 777 characters; the fixed words and a ten-digit generation take 36 more,
  // so the generation is never cut off in the 826 bytes.
  std::snprintf(line, sizeof line, "link opened %.*s (generation %u)",
                static_cast<int>(kPathCapacity - 1), name != nullptr ? name : "",
                static_cast<unsigned>(generation));
  Event(line);
}

void LineLog::LinkReleased(std::uint32_t generation) {
  char line[48];
  std::snprintf(line, sizeof line, "link released (generation %u)",
                static_cast<unsigned>(generation));
  Event(line);
}

void LineLog::Resume() {
  // Writes nothing itself: the stopped state belongs to file_, which clears it on the writer
  // thread at a line with resumeBefore set.
  if (!file_.Refused()) writer_.ResumeLineLog();
}

void LineLog::LinkRefused(const char* name, DeviceOutcome outcome, std::uint32_t systemError) {
  char line[kPathCapacity + 48];
  FormatDeviceRefusal(line, sizeof line, name, outcome, systemError);
  Event(line);
}
