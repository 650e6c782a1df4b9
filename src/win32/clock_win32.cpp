/*
 * Turns Windows time sources into the program's clock values: a wrapping millisecond count, Unix
 * time with the local offset, and a pause that goes through the stop signal when one is given.
 */
#include "win32/clock_win32.h"
#include <windows.h>

namespace {
// 100 ns intervals from 1601-01-01 to 1970-01-01.
constexpr unsigned long long kUnixEpochIn100ns = 116444736000000000ULL;
}  // namespace

std::uint32_t Win32Clock::SteadyMs() {
  // Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
  return static_cast<std::uint32_t>(GetTickCount64());
}

WallTime Win32Clock::Now() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const unsigned long long ticks =
      (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  WallTime time;
  time.unixMs = static_cast<std::int64_t>((ticks - kUnixEpochIn100ns) / 10000);
  TIME_ZONE_INFORMATION zone;
  const DWORD kind = GetTimeZoneInformation(&zone);
  LONG bias = zone.Bias;
  if (kind == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  if (kind == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
  // A Windows bias is UTC minus local time, hence the sign: -180 becomes +180 minutes.
  time.utcOffsetMinutes = static_cast<std::int32_t>(-bias);
  return time;
}

bool Win32Clock::Pause(std::uint32_t milliseconds, StopSignal* stop) {
  if (stop != nullptr) return stop->SleepUnlessStopped(milliseconds);
  ::Sleep(milliseconds);
  return true;
}
