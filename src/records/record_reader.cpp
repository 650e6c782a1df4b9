#include "records/record_reader.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "records/csv_reading.h"
#include "files/utf8_file.h"
#include "records/journal_file.h"

namespace {

// The session record's files are a few MB for a day; anything far larger is no record.
constexpr long kLargestRecordBytes = 512L << 20;

bool ParseFloat(const std::string& text, float* value) {
  if (text == "nan" || text == "-nan") {
    *value = std::numeric_limits<float>::quiet_NaN();
    return true;
  }
  if (text == "inf" || text == "-inf") {
    const float infinity = std::numeric_limits<float>::infinity();
    *value = text[0] == '-' ? -infinity : infinity;
    return true;
  }
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, *value);
  return result.ec == std::errc() && result.ptr == end && !text.empty();
}

template <typename Unsigned>
bool ParseUnsigned(const std::string& text, unsigned limit, Unsigned* value) {
  unsigned parsed = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, parsed);
  if (result.ec != std::errc() || result.ptr != end || text.empty() || parsed > limit) return false;
  *value = static_cast<Unsigned>(parsed);
  return true;
}

bool ParseValveBits(const std::string& text, std::uint8_t* bits) {
  if (text.size() != 8) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c != '0' && c != '1') return false;
    value = (value << 1) | static_cast<unsigned>(c - '0');
  }
  *bits = static_cast<std::uint8_t>(value);
  return true;
}

}  // namespace

bool ParseRecordRow(const char* line, std::size_t length, RecordRow* row) {
  std::vector<std::string> fields;
  if (!SplitCsvLine(line, length, &fields) || fields.size() != 12) return false;
  RecordRow parsed;
  Measurements& v = parsed.values;
  if (!ParseIsoTime(fields[0].c_str(), &parsed.time)) return false;
  if (!ParseFloat(fields[1], &v.p1) || !ParseFloat(fields[2], &v.p2) ||
      !ParseFloat(fields[3], &v.temperature) || !ParseFloat(fields[4], &v.flow)) {
    return false;
  }
  if (!ParseUnsigned(fields[5], 65535, &v.svrlCalculated) ||
      !ParseUnsigned(fields[6], 65535, &v.svrlActual) || !ParseValveBits(fields[7], &v.valveBits) ||
      !ParseUnsigned(fields[8], 255, &v.failureCode)) {
    return false;
  }
  if (fields[9].empty()) {
    parsed.mains = -1;
  } else if (!ParseUnsigned(fields[9], 255, &parsed.mains)) {
    return false;
  }
  if (!ParseFloat(fields[10], &v.battery) || !ParseUnsigned(fields[11], 255, &v.mode)) return false;
  *row = parsed;
  return true;
}

RecordReading ReadRecordText(const char* bytes, std::size_t length, ReadProgress* progress) {
  RecordReading reading;
  char header[kRecordLineCapacity];
  const std::size_t headerLength = FormatRecordHeader(header, sizeof header);
  if (headerLength == 0 || length < headerLength ||
      std::memcmp(bytes, header, headerLength) != 0) {
    return reading;  // NotARecord
  }
  reading.status = RecordReadStatus::Whole;
  reading.rows.reserve((length - headerLength) / 80 + 1);
  std::size_t at = headerLength;
  std::size_t lineNumber = 1;
  while (at < length) {
    if (progress != nullptr && (lineNumber & 4095) == 0) {
      progress->done.store(at, std::memory_order_relaxed);
      if (progress->stop.load(std::memory_order_relaxed)) break;
    }
    ++lineNumber;
    const void* found = std::memchr(bytes + at, '\n', length - at);
    if (found == nullptr) {
      reading.status = RecordReadStatus::Cut;
      reading.stoppedAtLine = lineNumber;
      break;
    }
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
    std::size_t lineEnd = end;
    if (lineEnd > at && bytes[lineEnd - 1] == '\r') --lineEnd;
    RecordRow row;
    if (!ParseRecordRow(bytes + at, lineEnd - at, &row)) {
      reading.status = RecordReadStatus::Damaged;
      reading.stoppedAtLine = lineNumber;
      break;
    }
    reading.rows.push_back(row);
    at = end + 1;
  }
  return reading;
}

RecordReading ReadRecordFile(const std::string& path, ReadProgress* progress) {
  std::FILE* file = OpenUtf8File(path.c_str(), "rb");
  if (file == nullptr) return RecordReading{};
  std::string bytes;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size > 0 && size <= kLargestRecordBytes) bytes.resize(static_cast<std::size_t>(size));
    std::fseek(file, 0, SEEK_SET);
  }
  const std::size_t got = bytes.empty() ? 0 : std::fread(&bytes[0], 1, bytes.size(), file);
  std::fclose(file);
  bytes.resize(got);
  if (progress != nullptr) progress->total.store(bytes.size(), std::memory_order_relaxed);
  return ReadRecordText(bytes.data(), bytes.size(), progress);
}

void FillTrendStore(const std::vector<RecordRow>& rows, TrendStore& store) {
  for (const RecordRow& row : rows) store.Append(SampleOf(row.time.unixMs, row.values));
}
