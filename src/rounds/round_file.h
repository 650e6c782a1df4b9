// The round file: orb-round-YYYYMMDD-HHMM.csv in the record folder, one row
// per site of the round, UTF-8 with a byte-order mark, the point as decimal
// sign, comma-separated.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "link/clock.h"
#include "records/record_names.h"
#include "rounds/round_result.h"
#include "rounds/site.h"

// The file's name: RoundFileName of records/record_names.h.
// The cell texts of a result, as the list shows them: time, outcome, P1,
// P2, Tг, Qи, mode, failure code, mains, battery (empty when not read).
constexpr int kResultCellCount = 10;
void ResultCells(const SiteResult& result, std::string (&cells)[kResultCellCount]);
// The whole file: header, then name, number, address, the result's cells
// and the attempts of each site listed.
std::string FormatRoundFile(const std::vector<Site>& sites, const std::vector<SiteResult>& results);
// Writes it to folder/name; false when it cannot be written whole.
bool WriteRoundFile(const std::string& folder, const std::string& name, const std::string& text);
