/*
 * Turns a snapshot of samples into one delimited text for a spreadsheet, held in memory and
 * returned whole. SpreadsheetText writes the mark and the header line, then passes the samples
 * inside the time span to AppendRow, which formats the cells and joins them with the list
 * separator. Text from the cell formatters goes through AppendCell, so quoting is decided in one
 * place, after the decimal sign has been put in. No state is kept between calls.
 */
#include "records/spreadsheet_copy.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "calendar/civil_time.h"

namespace {

// The decimals of P1, P2, Qи, Tг as the main window shows them.
constexpr TrendValue kValueColumns[] = {TrendValue::P1, TrendValue::P2, TrendValue::Flow,
                                        TrendValue::Temperature};
constexpr int kValueDecimals[] = {2, 2, 1, 1};

// A cell quoted when it holds the separator, a quote or a line break.
void AppendCell(const std::string& cell, const SpreadsheetSigns& signs, std::string* line) {
  // A decimal comma meets a comma separator here: 3,14 holds the separator and is written as
  // "3,14" in quotes, so it stays one cell.
  const bool quoted = cell.find(signs.listSeparator) != std::string::npos ||
                      cell.find_first_of("\"\r\n") != std::string::npos;
  if (!quoted) {
    *line += cell;
    return;
  }
  *line += '"';
  for (char c : cell) {
    // A quote inside a quoted cell is doubled, so that it does not end the cell.
    if (c == '"') *line += '"';
    *line += c;
  }
  *line += '"';
}

std::string NumberCell(double value, int decimals, const SpreadsheetSigns& signs) {
  if (!std::isfinite(value)) return std::string();
  char text[64];
  // Beyond 1e15 fixed digits tell nothing more: the exponent form, which spreadsheets read.
  const bool huge = std::fabs(value) >= 1e15;
  // std::to_chars ignores the locale, so the point is the one sign to replace below. Under 1e15
  // the fixed form has at most 16 digits before the point, which fits the buffer with the decimals
  // used here.
  const auto result =
      huge ? std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6)
           : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return std::string();
  std::string cell;
  for (const char* c = text; c != result.ptr; ++c) {
    if (*c == '.') {
      cell += signs.decimalSign;
    } else {
      cell += *c == 'e' ? 'E' : *c;
    }
  }
  return cell;
}

std::string TimeCell(std::int64_t timeMs, std::int32_t offset) {
  const CivilTime c = LocalCivilTime(WallTime{timeMs, offset});
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                c.minute, c.second);
  return text;
}

std::string ValvesCell(std::uint8_t bits) {
  std::string cell;
  for (int valve = 1; valve <= 8; ++valve) {
    // Bit 0 is valve 1: bits 0x32 (1, 4 and 5 set) give "2 5 6".
    if ((bits & (1u << (valve - 1))) == 0) continue;
    if (!cell.empty()) cell += ' ';
    cell += static_cast<char>('0' + valve);
  }
  return cell;
}

void AppendRow(const TrendSample& sample, std::int32_t offset, const SpreadsheetSigns& signs,
               std::string* text) {
  std::string line;
  AppendCell(TimeCell(sample.timeMs, offset), signs, &line);
  for (int i = 0; i < 4; ++i) {
    line += signs.listSeparator;
    AppendCell(NumberCell(sample.Value(kValueColumns[i]), kValueDecimals[i], signs), signs, &line);
  }
  const std::string svrl = NumberCell(sample.Value(TrendValue::Svrl), 0, signs);
  const std::string cells[] = {svrl, std::to_string(sample.mode),
                               std::to_string(sample.failureCode),
                               sample.mains < 0 ? std::string() : std::to_string(sample.mains),
                               ValvesCell(sample.valveBits)};
  for (const std::string& cell : cells) {
    line += signs.listSeparator;
    AppendCell(cell, signs, &line);
  }
  *text += line;
  *text += "\r\n";
}

}  // namespace

std::string SpreadsheetText(const TrendSnapshot& samples, std::int64_t startMs, std::int64_t endMs,
                            std::int32_t utcOffsetMinutes, const SpreadsheetSigns& signs,
                            const std::vector<std::string>& header, std::size_t* rows) {
  std::string text = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (i > 0) text += signs.listSeparator;
    AppendCell(header[i], signs, &text);
  }
  text += "\r\n";
  std::size_t written = 0;
  for (std::size_t i = 0; i < samples.Count(); ++i) {
    const TrendSample& sample = samples.At(i);
    // The scan goes on past a sample outside the span instead of stopping, because sample times
    // can step backwards and a later one may still belong.
    if (sample.timeMs < startMs || sample.timeMs >= endMs) continue;
    AppendRow(sample, utcOffsetMinutes, signs, &text);
    ++written;
  }
  if (rows != nullptr) *rows = written;
  return text;
}
