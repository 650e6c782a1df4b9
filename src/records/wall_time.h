// Clock time of the records: milliseconds since 1970 UTC with the local
// offset at that moment, and its texts (ISO time stamps, clock labels).
#pragma once
#include <cstddef>
#include <cstdint>

struct WallTime {
  std::int64_t unixMs = 0;            // since 1970-01-01 00:00 UTC
  std::int32_t utcOffsetMinutes = 0;  // local time minus UTC
};

// The platform's clock. Win32: win32/wall_clock_win32. Host: tests set it.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual WallTime Now() = 0;
};

// Local date and time of a moment.
struct CivilTime {
  int year, month, day, hour, minute, second, millisecond;
};
CivilTime LocalCivilTime(WallTime time);

// "2026-12-18T19:20:01.234+03:00"; gives the length written (0 if it does
// not fit in `capacity` with its zero byte).
std::size_t FormatIsoTime(WallTime time, char* buffer, std::size_t capacity);
// "19:20" or "19:20:01" in local time.
std::size_t FormatClockTime(WallTime time, bool withSeconds, char* buffer, std::size_t capacity);
