/*
 * Turns the results of a round into CSV text and stores that text on disk, as two separate steps.
 * FormatRoundFile pairs sites and results by index, lets ResultCells word each result, and passes
 * every row through AppendRow, which does the quoting. WriteRoundFile takes the finished text and
 * knows nothing of its layout. No state is kept between calls.
 */
#include "rounds/round_file.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "calendar/civil_time.h"
#include "files/utf8_file.h"
#include "records/wall_time.h"
#include "screen/round_texts.h"

namespace fs = std::filesystem;

namespace {

// std::to_chars ignores the locale, so the decimal sign is a point whatever the system's language.
// The largest float has 39 digits before the point, so 48 characters hold it with sign, point and
// two decimals.
std::string Fixed(float value, int decimals) {
  char text[48];
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return std::string();
  return std::string(text, result.ptr);
}

// A CSV cell: quoted when it holds a comma, a quote or a line break.
std::string CsvCell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // A quote inside the cell is doubled: a"b becomes "a""b".
  for (const char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

void AppendRow(std::string& text, const std::string* cells, int count) {
  for (int k = 0; k < count; ++k) {
    if (k > 0) text += ',';
    text += CsvCell(cells[k]);
  }
  text += "\r\n";
}

}  // namespace

// Clears all the cells first, so whatever was not read stays empty and a reused array keeps
// nothing from an earlier site.
void ResultCells(const SiteResult& result, std::string (&cells)[kResultCellCount]) {
  for (std::string& cell : cells) cell.clear();
  if (result.outcome == RoundOutcome::None) return;
  char time[40];
  cells[0] = FormatIsoTime(result.time, time, sizeof time) > 0 ? time : "";
  cells[1] = round_texts::kOutcome[static_cast<int>(result.outcome)];
  if (result.measured) {
    const Measurements& v = result.values;
    cells[2] = Fixed(v.p1, 2);
    cells[3] = Fixed(v.p2, 2);
    cells[4] = Fixed(v.temperature, 1);
    cells[5] = Fixed(v.flow, 1);
    cells[6] =
        v.mode < round_texts::kModeCount ? round_texts::kMode[v.mode] : std::to_string(v.mode);
    cells[7] = std::to_string(unsigned{v.failureCode});
    cells[9] = Fixed(v.battery, 1);
  }
  // Independent of `measured`: the mains cell can be filled while the measured ones are empty.
  if (result.powerRead)
    cells[8] = result.MainsLost() ? round_texts::kMainsLost : round_texts::kMainsOn;
}

std::string FormatRoundFile(const std::vector<Site>& sites,
                            const std::vector<SiteResult>& results) {
  std::string text = "\xEF\xBB\xBF";
  std::string header[round_texts::kColumnCount];
  for (int k = 0; k < round_texts::kColumnCount; ++k) header[k] = round_texts::kColumns[k];
  AppendRow(text, header, round_texts::kColumnCount);
  // Stops at the shorter list, so a site without a result gets no row.
  for (std::size_t s = 0; s < sites.size() && s < results.size(); ++s) {
    std::string row[round_texts::kColumnCount];
    row[0] = sites[s].name;
    row[1] = sites[s].number;
    row[2] = sites[s].address;
    std::string cells[kResultCellCount];
    ResultCells(results[s], cells);
    // The ten result cells fill columns 3 to 12, which puts the attempts in column 13; changing
    // kResultCellCount moves both.
    for (int k = 0; k < kResultCellCount; ++k) row[3 + k] = cells[k];
    row[13] = std::to_string(results[s].attempts);
    AppendRow(text, row, round_texts::kColumnCount);
  }
  return text;
}

bool WriteRoundFile(const std::string& folder, const std::string& name, const std::string& text) {
  std::error_code error;
  fs::path where;
  try {
    where = fs::u8path(folder);
  } catch (const std::system_error&) {
    return false;
  }
  // The error is not looked at here: if the folder could not be made, opening the file below fails
  // and reports it.
  fs::create_directories(where, error);
  const std::string path = (where / name).u8string();
  std::FILE* file = OpenUtf8File(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closed even after a short write, and its result counts, because buffered bytes may reach the
  // disk only now.
  const bool closed = std::fclose(file) == 0;
  return whole && closed;
}
