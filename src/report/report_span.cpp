/*
 * Turns typed report times into wall times and wall times into texts. A typed time is checked for
 * its shape here, rewritten as an ISO text with the given offset and handed to ParseIsoTime; the
 * other direction goes through the shared calendar and time helpers.
 */
#include "report/report_span.h"

#include <cstdio>

#include "calendar/civil_time.h"
#include "records/csv_reading.h"
#include "records/wall_time.h"

namespace {

constexpr std::int64_t kMsPerHour = 3600 * 1000;

}  // namespace

ReportSpan LastHours(WallTime now, int hours) {
  ReportSpan span{now, now};
  span.from.unixMs -= hours * kMsPerHour;
  return span;
}

bool ParseReportTime(const std::string& text, std::int32_t utcOffsetMinutes, WallTime* time) {
  int day = 0, month = 0, year = 0, hour = 0, minute = 0;
  char tail = 0;
  if (text.size() > 24) return false;
  // Exactly five conversions are wanted: 19:200 leaves a 0 for the tail, which makes six and is
  // refused, while trailing blanks are skipped.
  if (std::sscanf(text.c_str(), " %2d.%2d.%4d %2d:%2d %c", &day, &month, &year, &hour, &minute,
                  &tail) != 5) {
    return false;
  }
  // The date itself (a 31st of a short month, a 29th of February) is the
  // ISO reading's to check.
  if (year < 1970 || year > 9999 || hour < 0 || minute < 0) return false;
  const std::int32_t size = utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes;
  char iso[64];
  // At an offset of 180, 18.12.2026 19:20 becomes 2026-12-18T19:20:00+03:00.
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:%02d:00%c%02d:%02d", year, month, day, hour,
                minute, utcOffsetMinutes < 0 ? '-' : '+', static_cast<int>(size / 60),
                static_cast<int>(size % 60));
  return ParseIsoTime(iso, time);
}

std::string FormatReportTime(WallTime time, bool withSeconds) {
  char text[32];
  return FormatDateAndTime(time, withSeconds, text, sizeof text) > 0 ? text : "";
}

std::string ReportFileName(WallTime time) {
  const CivilTime c = LocalCivilTime(time);
  char name[40];
  std::snprintf(name, sizeof name, "orb-report-%04d%02d%02d-%02d%02d.html", c.year, c.month, c.day,
                c.hour, c.minute);
  return name;
}
