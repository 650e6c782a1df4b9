// The texts of a wall time (link/clock.h): ISO time stamps, clock labels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "calendar/civil_time.h"
#include "link/clock.h"

// "2026-12-18T19:20:01.234+03:00"; gives the length written (0 if it does
// not fit in `capacity` with its zero byte).
std::size_t FormatIsoTime(WallTime time, char* buffer, std::size_t capacity);
// "19:20" or "19:20:01" in local time.
std::size_t FormatClockTime(WallTime time, bool withSeconds, char* buffer, std::size_t capacity);
// "18.12" or "18.12.2026": the local date.
std::size_t FormatClockDate(WallTime time, bool withYear, char* buffer, std::size_t capacity);
// "18.12.2026 19:20" or "18.12.2026 19:20:01": the local date and time.
std::size_t FormatDateAndTime(WallTime time, bool withSeconds, char* buffer, std::size_t capacity);
// The local day of a wall time, as days since 1970-01-01 (before it negative).
std::int64_t LocalDayNumber(WallTime time);
