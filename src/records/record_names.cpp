/*
 * Builds the file names of session records and rounds from a start time, and parses such names
 * back. Parsing checks the fixed stem and the suffix first, then splits what lies between them
 * into a site and a part. Building goes the other way: the local time becomes one decimal number,
 * the site is reduced to the characters the parser accepts, and RecordNameOf writes the pieces
 * out. The two directions must stay in step, because finding a session's other files parses names
 * and then builds them again.
 */
#include "records/record_names.h"

#include <cstdio>

#include "records/text_encoding.h"

namespace {

constexpr std::string_view kPrefix = "orb-";
constexpr std::string_view kSuffix = ".csv";
constexpr std::size_t kStemLength = 19;  // orb-YYYYMMDD-HHMMSS

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsAsciiLetterOrDigit(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The letters of the Cyrillic block (U+0400 to U+045F, which also holds
// Ukrainian and Belarusian letters).
bool IsCyrillicLetter(char32_t c) {
  return c >= 0x0400 && c <= 0x045F;
}

// The start of a name "orb-YYYYMMDD-HHMMSS" as the number YYYYMMDDHHMMSS.
bool ParseStem(std::string_view name, std::int64_t* start) {
  if (name.size() < kStemLength || name.substr(0, kPrefix.size()) != kPrefix) return false;
  std::int64_t value = 0;
  for (std::size_t i = kPrefix.size(); i < kStemLength; ++i) {
    // Four characters of prefix and eight date digits put the '-' at index 12; it adds nothing to
    // the number.
    if (i == 12) {
      if (name[i] != '-') return false;
      continue;
    }
    if (!IsDigit(name[i])) return false;
    value = value * 10 + (name[i] - '0');
  }
  *start = value;
  return true;
}

bool IsSiteText(std::string_view site) {
  if (site.empty()) return false;
  std::size_t count = 0;
  for (std::size_t at = 0; at < site.size(); ++count) {
    const char32_t c = NextCodePoint(site, &at);
    if (!IsAsciiLetterOrDigit(c) && c != '_' && !IsCyrillicLetter(c)) return false;
  }
  // Counted in characters, not bytes: 32 Cyrillic letters take 64 bytes and still pass.
  return count <= kLongestSiteName;
}

bool ParsePart(std::string_view digits, int* part) {
  // With no leading zero and at most four digits, each part from 2 to 9999 has just one spelling:
  // ".02" and ".1" are refused.
  if (digits.empty() || digits.size() > 4 || digits[0] == '0') return false;
  int value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  if (value < 2) return false;  // the first part has no number
  *part = value;
  return true;
}

}  // namespace

// "orb-20261218-192001-A_1.3.csv" gives start 20261218192001, then "-A_1.3" splits into part 3 and
// site "A_1". *parsed is written only when the whole name fits.
bool ParseSessionRecordName(std::string_view name, SessionRecordName* parsed) {
  SessionRecordName result;
  if (!ParseStem(name, &result.start)) return false;
  // The length check comes first, since the subtraction for `rest` would wrap around on a shorter
  // name.
  if (name.size() < kStemLength + kSuffix.size() ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return false;
  }
  std::string_view rest = name.substr(kStemLength, name.size() - kStemLength - kSuffix.size());
  // A site holds no dot, so the first one must begin the part; with a second dot ParsePart meets a
  // non-digit and refuses.
  const std::size_t dot = rest.find('.');
  if (dot != std::string_view::npos) {
    if (!ParsePart(rest.substr(dot + 1), &result.part)) return false;
    rest = rest.substr(0, dot);
  }
  if (!rest.empty()) {
    if (rest[0] != '-' || !IsSiteText(rest.substr(1))) return false;
    result.site = std::string(rest.substr(1));
  }
  *parsed = result;
  return true;
}

bool IsSessionRecordName(std::string_view name) {
  SessionRecordName parsed;
  return ParseSessionRecordName(name, &parsed);
}

bool SameSession(const SessionRecordName& a, const SessionRecordName& b) {
  return a.start == b.start && a.site == b.site;
}

bool RecordNameBefore(const SessionRecordName& a, const SessionRecordName& b) {
  if (a.start != b.start) return a.start < b.start;
  // Comparing the site before the part keeps the files of two sites started in the same second
  // from mixing.
  if (a.site != b.site) return a.site < b.site;
  return a.part < b.part;
}

std::string SiteNameForFile(std::string_view siteName) {
  const std::string utf8 = FileTextOf(siteName, FileEncoding::Utf8);
  std::string out;
  std::size_t count = 0;
  for (std::size_t at = 0; at < utf8.size() && count < kLongestSiteName; ++count) {
    const char32_t c = NextCodePoint(utf8, &at);
    // Every character outside the accepted set becomes one '_', so "A-1 b" gives "A_1_b", which
    // IsSiteText accepts. The '-' and '.' that separate the pieces of a name can't come from a
    // site.
    AppendUtf8(IsAsciiLetterOrDigit(c) || IsCyrillicLetter(c) ? c : U'_', &out);
  }
  return out;
}

std::string RecordNameOf(const SessionRecordName& name) {
  const std::int64_t s = name.start;
  char stem[40];
  // 20261218000530 splits into 20261218 and 530; the zero padding restores "000530", without which
  // the stem would lose its fixed length.
  std::snprintf(stem, sizeof stem, "orb-%08lld-%06lld", static_cast<long long>(s / 1000000),
                static_cast<long long>(s % 1000000));
  std::string out = stem;
  if (!name.site.empty()) out += "-" + name.site;
  if (name.part > 1) out += "." + std::to_string(name.part);
  out += kSuffix;
  return out;
}

std::string RecordNameForPart(WallTime sessionStart, int part, std::string_view siteName) {
  const CivilTime c = LocalCivilTime(sessionStart);
  SessionRecordName name;
  // Years beyond four digits would not fit the pattern; such a clock is
  // held at its last representable second.
  const int year = c.year < 0 ? 0 : c.year > 9999 ? 9999 : c.year;
  // Each step shifts by two decimal digits: 2026, 202612, 20261218 and so on to the seconds.
  name.start =
      ((((std::int64_t{year} * 100 + c.month) * 100 + c.day) * 100 + c.hour) * 100 + c.minute) *
          100 +
      c.second;
  name.site = SiteNameForFile(siteName);
  // Held to the range the parser can read back: 0 becomes 1, 10000 becomes 9999.
  name.part = part < 1 ? 1 : part > kLastRecordPart ? kLastRecordPart : part;
  return RecordNameOf(name);
}

std::string RecordNameForStart(WallTime sessionStart) {
  return RecordNameForPart(sessionStart, 1);
}

std::string RecordNameForSite(WallTime sessionStart, std::string_view siteName) {
  return RecordNameForPart(sessionStart, 1, siteName);
}

// The name stops at the minute, so rounds started within the same minute share it. The 'r' after
// "orb-" keeps it from parsing as a session record.
std::string RoundFileName(WallTime started) {
  const CivilTime c = LocalCivilTime(started);
  const int year = c.year < 0 ? 0 : c.year > 9999 ? 9999 : c.year;
  char name[40];
  std::snprintf(name, sizeof name, "orb-round-%04d%02d%02d-%02d%02d.csv", year, c.month, c.day,
                c.hour, c.minute);
  return name;
}

bool RoundFileMinute(const std::string& name, std::int64_t* minute) {
  static constexpr char kPrefix[] = "orb-round-";
  const std::size_t prefix = sizeof kPrefix - 1;
  // "orb-round-" YYYYMMDD "-" HHMM ".csv"
  if (name.size() != prefix + 8 + 1 + 4 + 4 || name.compare(0, prefix, kPrefix) != 0 ||
      name[prefix + 8] != '-' || name.compare(name.size() - 4, 4, ".csv") != 0) {
    return false;
  }
  std::int64_t value = 0;
  // Twelve digits around the '-' at offset 8: "20270101-1930" gives 202701011930.
  for (std::size_t i = prefix; i < prefix + 13; ++i) {
    if (i == prefix + 8) continue;
    if (name[i] < '0' || name[i] > '9') return false;
    value = value * 10 + (name[i] - '0');
  }
  *minute = value;
  return true;
}
