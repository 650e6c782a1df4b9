/*
 * Turns a wall time into text or a day number, shifted by its own UTC offset. The formatters share
 * one contract: they return the length without the zero byte, or 0 for a null or too small buffer,
 * whose content is then not to be used. FormatDateAndTime joins two of the others in one buffer.
 */
#include "records/wall_time.h"

#include <cstdio>

namespace {

// snprintf gives the length the whole text would have, so a result equal to the capacity already
// means it was cut: "19:20" needs 6 bytes, and a capacity of 5 gives 0.
std::size_t Finish(int written, std::size_t capacity) {
  return (written < 0 || static_cast<std::size_t>(written) >= capacity)
             ? 0
             : static_cast<std::size_t>(written);
}

}  // namespace

std::size_t FormatIsoTime(WallTime time, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  const CivilTime c = LocalCivilTime(time);
  const std::int32_t offset = time.utcOffsetMinutes;
  // The sign is taken off first, because -30 / 60 is 0 and would lose it; this way -30 gives
  // "-00:30".
  const std::int32_t size = offset < 0 ? -offset : offset;
  const int written = std::snprintf(
      buffer, capacity, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", c.year, c.month, c.day,
      c.hour, c.minute, c.second, c.millisecond, offset < 0 ? '-' : '+',
      static_cast<int>(size / 60), static_cast<int>(size % 60));
  return Finish(written, capacity);
}

std::size_t FormatClockTime(WallTime time, bool withSeconds, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  const CivilTime c = LocalCivilTime(time);
  const int written =
      withSeconds ? std::snprintf(buffer, capacity, "%02d:%02d:%02d", c.hour, c.minute, c.second)
                  : std::snprintf(buffer, capacity, "%02d:%02d", c.hour, c.minute);
  return Finish(written, capacity);
}

std::size_t FormatClockDate(WallTime time, bool withYear, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  const CivilTime c = LocalCivilTime(time);
  const int written =
      withYear ? std::snprintf(buffer, capacity, "%02d.%02d.%04d", c.day, c.month, c.year)
               : std::snprintf(buffer, capacity, "%02d.%02d", c.day, c.month);
  return Finish(written, capacity);
}

std::size_t FormatDateAndTime(WallTime time, bool withSeconds, char* buffer, std::size_t capacity) {
  const std::size_t date = FormatClockDate(time, true, buffer, capacity);
  if (date == 0 || date + 1 >= capacity) return 0;
  // The space replaces the date's zero byte; the clock text brings the final one.
  buffer[date] = ' ';
  const std::size_t clock =
      FormatClockTime(time, withSeconds, buffer + date + 1, capacity - date - 1);
  return clock == 0 ? 0 : date + 1 + clock;
}

std::int64_t LocalDayNumber(WallTime time) {
  constexpr std::int64_t kDayMs = 86400000;
  const std::int64_t local = time.unixMs + std::int64_t{time.utcOffsetMinutes} * 60000;
  // Rounds down before 1970 too: a local time of -1 ms is day -1, where plain division would give
  // 0.
  return local >= 0 ? local / kDayMs : -((-local + kDayMs - 1) / kDayMs);
}
