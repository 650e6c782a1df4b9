// Reading back what the records write: CSV lines split into fields, and the
// ISO time stamps of the records and the journal.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "records/wall_time.h"

// Splits one line (without its line end) into its fields; quoted fields
// lose their quotes and doubled quotes. False for an unclosed quote or a
// quote inside an unquoted field.
bool SplitCsvLine(const char* line, std::size_t length, std::vector<std::string>* fields);

// "2026-12-18T19:20:01+03:00" or "2026-12-18T19:20:01.234+03:00" (the
// offset may be "Z"); false for anything else or an impossible date.
bool ParseIsoTime(const char* text, WallTime* time);
