// Wall time and its local date and time, to the millisecond: the calendar
// the clock (link/clock.h), the records and the journal share.
#pragma once
#include <cstdint>

// Clock time: milliseconds since 1970 UTC with the local offset at that
// moment. Its local date (LocalCivilTime) and its texts (records/wall_time.h)
// are worked out from these two numbers alone.
struct WallTime {
  std::int64_t unixMs = 0;            // since 1970-01-01 00:00 UTC
  std::int32_t utcOffsetMinutes = 0;  // local time minus UTC
};

// The local date and time of a wall time.
struct CivilTime {
  int year, month, day, hour, minute, second, millisecond;
};
CivilTime LocalCivilTime(WallTime time);
