// The span of a shift report: the last 8 or 12 hours, or from one local time
// to another, and the texts its times take in the report and in the dialog.
#pragma once
#include <cstddef>
#include <string>

#include "link/clock.h"

struct ReportSpan {
  WallTime from;
  WallTime to;
};

// The `hours` before `now`.
ReportSpan LastHours(WallTime now, int hours);
// "18.12.2026 19:20" at `utcOffsetMinutes` (the local offset of now); false
// for anything else, or a date that does not exist.
bool ParseReportTime(const std::string& text, std::int32_t utcOffsetMinutes, WallTime* time);
// "18.12.2026 19:20", and with seconds "18.12.2026 19:20:01".
std::string FormatReportTime(WallTime time, bool withSeconds = false);
// "orb-report-20261218-1920.html" for the local time of `time`.
std::string ReportFileName(WallTime time);
