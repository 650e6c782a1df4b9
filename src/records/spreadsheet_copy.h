// The span shown in the trend window as a file for a spreadsheet of this
// system: its list separator between the cells and its decimal sign in the
// numbers, so that a double-click opens it in columns. The session record
// stays as it is for programs (commas and points); this is a copy for people.
// The text is UTF-8 with a byte-order mark and CR LF line ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/trend_store.h"

struct SpreadsheetSigns {
  std::string listSeparator = ",";  // UTF-8
  std::string decimalSign = ".";
};

// The samples with startMs <= time < endMs, in their order: the local time
// ("2027-01-01 20:00:01", which spreadsheets read as a date and time),
// P1, P2, Qи, Tг, Svrl, the mode's code, the failure code, the mains (1 lost,
// 0 present, empty unread) and the valves switched on ("2 5 6"). A value
// that is no number is an empty cell. `header` gives the first line's cells
// (UTF-8). The count of rows written goes to *rows.
std::string SpreadsheetText(const TrendSnapshot& samples, std::int64_t startMs, std::int64_t endMs,
                            std::int32_t utcOffsetMinutes, const SpreadsheetSigns& signs,
                            const std::vector<std::string>& header, std::size_t* rows);
