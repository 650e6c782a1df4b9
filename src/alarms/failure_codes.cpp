/*
 * Turns the text of the failure code file into a table of meanings indexed by code, and remembers
 * the lines it could not use. Load reads the file up to a size limit and hands the text to Parse,
 * which fills the table and the list of skipped lines. SkippedText and FailureMeaningText then
 * build display texts from these two.
 */
#include "alarms/failure_codes.h"

#include <cstdio>

#include "files/utf8_file.h"
#include "screen/alarm_texts.h"
#include "screen/native_text.h"

namespace {

constexpr std::size_t kFileLimitBytes = 256 * 1024;  // more than any table of 255 codes
constexpr std::size_t kMaxListedLines = 10;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A carriage return is dropped at the end only, which lets Parse split at '\n' and still read
// files with Windows line ends.
std::string Trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && (IsBlank(text[last - 1]) || text[last - 1] == '\r')) --last;
  return text.substr(first, last - first);
}

// "5" to 5; false for anything but 1..3 decimal digits of 1..255.
bool ParseCode(const std::string& text, int* code) {
  // Three digits at most keep the value under 1000, so it cannot overflow. "005" gives 5; "0",
  // "256" and "+5" are refused.
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 255) return false;
  *code = value;
  return true;
}

// The first `limit` bytes of `text`, not cutting a UTF-8 character.
std::string CutUtf8(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte left out. While it continues a character, the cut moves back to
  // that character's start: one ASCII letter and 60 two-byte letters, cut at 120, keep 119 bytes.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

void FailureCodes::Parse(const std::string& utf8) {
  std::size_t start = 0;
  // A byte-order mark is no part of the first line.
  if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  std::array<bool, 256> named{};
  int number = 0;
  while (start <= utf8.size()) {
    std::size_t end = utf8.find('\n', start);
    if (end == std::string::npos) end = utf8.size();
    const std::string line = Trimmed(utf8.substr(start, end - start));
    // Counted before blank lines and comments are passed over, so the number is the line's place
    // in the file.
    ++number;
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t equals = line.find('=');
    int code = 0;
    const std::string meaning =
        equals == std::string::npos ? std::string() : Trimmed(line.substr(equals + 1));
    // The first '=' divides the line, so a meaning may contain more of them. A refused line does
    // not mark its code as named, so a later good line can still give it.
    if (equals == std::string::npos || !ParseCode(Trimmed(line.substr(0, equals)), &code) ||
        meaning.empty() || !IsWellFormedUtf8(meaning) || named[static_cast<std::size_t>(code)]) {
      skipped_.push_back(number);
      continue;
    }
    named[static_cast<std::size_t>(code)] = true;
    meanings_[static_cast<std::size_t>(code)] = NativeFromUtf8(CutUtf8(meaning, kMeaningCapacity));
  }
}

bool FailureCodes::Load(const std::string& path) {
  std::FILE* file = OpenUtf8File(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::string text;
  char buffer[4096];
  std::size_t got = 0;
  while (text.size() < kFileLimitBytes && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
  }
  std::fclose(file);
  // The size is checked before each read, so the last chunk can run past the limit.
  if (text.size() > kFileLimitBytes) text.resize(kFileLimitBytes);
  Parse(text);
  return true;
}

std::string FailureCodes::SkippedText() const {
  if (skipped_.empty()) return std::string();
  std::string lines;
  for (std::size_t i = 0; i < skipped_.size() && i < kMaxListedLines; ++i) {
    if (i > 0) lines += ", ";
    lines += std::to_string(skipped_[i]);
  }
  if (skipped_.size() > kMaxListedLines) lines += ", …";
  char text[256];
  std::snprintf(text, sizeof text, texts::kFailureCodesSkippedFormat, lines.c_str());
  return text;
}

std::string FailureMeaningText(const FailureCodes& codes, std::uint8_t code) {
  // Parse stores nothing for code 0, so it takes the numbered text as well.
  if (!codes.Meaning(code).empty()) return codes.Meaning(code);
  char text[32];
  std::snprintf(text, sizeof text, texts::kFailureCodeFormat, static_cast<unsigned>(code));
  return text;
}
