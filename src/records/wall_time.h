// The texts of a wall time (link/clock.h): ISO time stamps, clock labels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "link/civil_time.h"
#include "link/clock.h"

// "2026-12-18T19:20:01.234+03:00"; gives the length written (0 if it does
// not fit in `capacity` with its zero byte).
std::size_t FormatIsoTime(WallTime time, char* buffer, std::size_t capacity);
// "19:20" or "19:20:01" in local time.
std::size_t FormatClockTime(WallTime time, bool withSeconds, char* buffer, std::size_t capacity);
