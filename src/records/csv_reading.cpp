/*
 * Splits CSV lines and parses ISO time stamps, refusing what departs from the expected form.
 * SplitCsvLine makes one pass over a line of known length. ParseIsoTime walks a zero-terminated
 * text with one position that Digits and Expect move on, then checks the ranges and converts the
 * date through a day count. The time is stored only on success, whereas the field list is cleared
 * first and may hold part of the line after false.
 */
#include "records/csv_reading.h"

#include <cstdint>
#include <cstring>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
std::int64_t DaysFromCivil(int year, int month, int day) {
  // Years start in March here, so a leap day falls at the end and shifts no other date: 1 March is
  // day 0, 1 January day 306, 29 February day 365.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01, which
  // therefore gives 0.
  return era * 146097 + dayOfEra - 719468;
}

bool IsLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Exactly `count` digits at text[*at]; advances past them.
bool Digits(const char* text, std::size_t* at, int count, int* value) {
  int result = 0;
  for (int i = 0; i < count; ++i) {
    // The zero byte is no digit, so a short text stops here and is not read past its end.
    const char c = text[*at + static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  *at += static_cast<std::size_t>(count);
  *value = result;
  return true;
}

bool Expect(const char* text, std::size_t* at, char c) {
  if (text[*at] != c) return false;
  ++*at;
  return true;
}

}  // namespace

bool SplitCsvLine(const char* line, std::size_t length, std::vector<std::string>* fields) {
  fields->clear();
  std::string field;
  std::size_t i = 0;
  for (;;) {
    field.clear();
    if (i < length && line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= length) return false;  // unclosed
        if (line[i] == '"') {
          if (i + 1 < length && line[i + 1] == '"') {
            field.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.push_back(line[i++]);
      }
      if (i < length && line[i] != ',') return false;
    } else {
      while (i < length && line[i] != ',') {
        if (line[i] == '"') return false;
        field.push_back(line[i++]);
      }
    }
    fields->push_back(field);
    // Tested after the push, so a comma at the end adds an empty field: "a," gives two fields, and
    // an empty line gives one.
    if (i >= length) return true;
    ++i;  // the comma
  }
}

bool ParseIsoTime(const char* text, WallTime* time) {
  if (text == nullptr) return false;
  std::size_t at = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  if (!Digits(text, &at, 4, &year) || !Expect(text, &at, '-') || !Digits(text, &at, 2, &month) ||
      !Expect(text, &at, '-') || !Digits(text, &at, 2, &day) || !Expect(text, &at, 'T') ||
      !Digits(text, &at, 2, &hour) || !Expect(text, &at, ':') || !Digits(text, &at, 2, &minute) ||
      !Expect(text, &at, ':') || !Digits(text, &at, 2, &second)) {
    return false;
  }
  if (text[at] == '.' && (++at, !Digits(text, &at, 3, &ms))) return false;
  int offset = 0;
  if (text[at] == 'Z') {
    ++at;
  } else if (text[at] == '+' || text[at] == '-') {
    const int sign = text[at] == '-' ? -1 : 1;
    ++at;
    int hours = 0, minutes = 0;
    if (!Digits(text, &at, 2, &hours) || !Expect(text, &at, ':') ||
        !Digits(text, &at, 2, &minutes) || hours > 23 || minutes > 59) {
      return false;
    }
    offset = sign * (hours * 60 + minutes);
  } else {
    return false;
  }
  if (text[at] != '\0') return false;
  // The month is checked before DaysInMonth uses it as an index.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return false;
  }
  const std::int64_t localMs =
      ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * std::int64_t{60000} +
      second * 1000 + ms;
  // Local time minus the offset is UTC: 19:20:01+03:00 is stored as 16:20:01, with 180 minutes
  // kept beside it.
  time->unixMs = localMs - std::int64_t{offset} * 60000;
  time->utcOffsetMinutes = offset;
  return true;
}
