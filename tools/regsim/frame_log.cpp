// Log lines of the simulator.
#include "frame_log.h"

namespace regsim {
namespace {

// Builds each log line in a fixed buffer on the stack, starting with the stamp from WriteStamp,
// then writes and flushes it. With a null file, both log methods return before formatting
// anything.
constexpr std::size_t kLineCapacity = 1024;  // a 256-byte frame takes 768 characters

// 12345678 microseconds are written as "12345.678"; the kind is padded to three characters so that
// short kinds line up.
int WriteStamp(Micros since_start, const char* kind, char* line) {
  const long long whole = since_start / 1000;
  const long long fraction = since_start % 1000;
  return std::snprintf(line, kLineCapacity, "%lld.%03lld %-3s", whole, fraction, kind);
}

}  // namespace

std::size_t FormatHex(const std::uint8_t* bytes, std::size_t count, char* out,
                      std::size_t capacity) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::size_t used = 0;
  // Each step needs up to four bytes: a space, two digits and the final terminator.
  for (std::size_t i = 0; i < count && used + 4 <= capacity; ++i) {
    if (i > 0) out[used++] = ' ';
    out[used++] = kDigits[bytes[i] >> 4];
    out[used++] = kDigits[bytes[i] & 0x0F];
  }
  if (capacity > 0) out[used] = '\0';
  return used;
}

void FrameLog::Frame(Micros since_start, const char* kind, const std::uint8_t* bytes,
                     std::size_t count, const char* note) {
  if (file_ == nullptr) return;
  char line[kLineCapacity];
  std::size_t used = static_cast<std::size_t>(WriteStamp(since_start, kind, line));
  if (count > 0) {
    line[used++] = ' ';
    // Holds back 80 bytes of the line for the note.
    used += FormatHex(bytes, count, line + used, kLineCapacity - used - 80);
  }
  if (note != nullptr) std::snprintf(line + used, kLineCapacity - used, " (%s)", note);
  std::fprintf(file_, "%s\n", line);
  std::fflush(file_);
}

void FrameLog::Text(Micros since_start, const char* kind, const char* text) {
  if (file_ == nullptr) return;
  char line[kLineCapacity];
  WriteStamp(since_start, kind, line);
  std::fprintf(file_, "%s %.900s\n", line, text);
  std::fflush(file_);
}

}  // namespace regsim
