/*
 * Turns a wall time into local calendar fields with integer arithmetic alone: the offset is added,
 * whole days are split from the rest of the day, and the days are resolved to a date.
 */
#include "calendar/civil_time.h"

namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// Rounds down where `/` rounds towards zero, so a time before 1970 still has a msOfDay of 0 or
// more: -1 ms gives day -1 and 86399999.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's method).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const std::int64_t era = FloorDiv(days, 146097);
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March, which puts the leap day at the year's end: dayOfYear 306 gives index
  // 10, January of the next year.
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

CivilTime LocalCivilTime(WallTime time) {
  const std::int64_t local = time.unixMs + std::int64_t{time.utcOffsetMinutes} * 60000;
  const std::int64_t days = FloorDiv(local, kMsPerDay);
  const std::int64_t msOfDay = local - days * kMsPerDay;
  CivilTime civil{};
  CivilFromDays(days, civil.year, civil.month, civil.day);
  civil.hour = static_cast<int>(msOfDay / 3600000);
  civil.minute = static_cast<int>(msOfDay / 60000 % 60);
  civil.second = static_cast<int>(msOfDay / 1000 % 60);
  civil.millisecond = static_cast<int>(msOfDay % 1000);
  return civil;
}
