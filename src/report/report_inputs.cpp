/*
 * Fills one ReportInputs from a folder in three passes, for session records, day journals and
 * round files. GatherReportInputs sets the site and the span first, because each pass takes the
 * span from there. Records and journals are chosen by name and then filtered row by row, since a
 * file may reach beyond the span; a round file is taken or left by its name alone. Rows and events
 * are sorted once all their files are read, so overlapping files still give one time order.
 */
#include "report/report_inputs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "calendar/civil_time.h"
#include "files/utf8_file.h"
#include "records/csv_reading.h"
#include "records/record_folder.h"
#include "records/record_names.h"
#include "records/record_reader.h"
#include "records/record_time_extent.h"
#include "records/text_encoding.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kMsPerDay = 24 * 3600 * 1000;

// Both ends belong to the span: a time equal to either one is kept.
bool InSpan(WallTime time, const ReportSpan& span) {
  return time.unixMs >= span.from.unixMs && time.unixMs <= span.to.unixMs;
}

// The local start of a record's session from its name,
// orb-YYYYMMDD-HHMMSS[-SITE][.PART].csv, at the offset of `like`.
bool RecordStart(const std::string& name, WallTime like, WallTime* start) {
  if (!IsSessionRecordName(name)) return false;
  const std::int32_t offset = like.utcOffsetMinutes;
  // The sign is printed apart from the digits, so the division works on the magnitude: -90 gives
  // -01:30.
  const std::int32_t size = offset < 0 ? -offset : offset;
  char iso[64];
  // Fixed slices of the name become an ISO text: orb-20261218-192001.csv at an offset of 180 gives
  // 2026-12-18T19:20:01+03:00. The positions hold only for a name that passed the check above.
  std::snprintf(iso, sizeof iso, "%.4s-%.2s-%.2sT%.2s:%.2s:%.2s%c%02d:%02d", name.c_str() + 4,
                name.c_str() + 8, name.c_str() + 10, name.c_str() + 13, name.c_str() + 15,
                name.c_str() + 17, offset < 0 ? '-' : '+', static_cast<int>(size / 60),
                static_cast<int>(size % 60));
  return ParseIsoTime(iso, start);
}

void ReadRecords(const fs::path& where, ReportInputs& inputs) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
    // A name without a UTF-8 text (an unpaired surrogate on Windows) is no record.
    std::string name;
    if (Utf8OfPath(it->path().filename(), &name)) names.push_back(name);
  }
  // A directory is listed in no fixed order; sorting makes the list of records and the order of
  // rows with equal times repeatable.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    WallTime start;
    if (!RecordStart(name, inputs.span.to, &start)) continue;
    if (start.unixMs > inputs.span.to.unixMs) continue;
    // A session may last for days in many parts: each file is read when its
    // rows reach into the span, whenever its session began.
    const std::string path = (where / fs::u8path(name)).u8string();
    RecordTimeExtent extent;
    // Only a known extent wholly outside the span skips the file. When the extent cannot be read,
    // the file is read in full and its rows decide.
    if (ReadRecordTimeExtent(path, &extent) && (extent.last.unixMs < inputs.span.from.unixMs ||
                                                extent.first.unixMs > inputs.span.to.unixMs)) {
      continue;
    }
    const RecordReading reading = ReadRecordFile(path);
    bool used = false;
    for (const RecordRow& row : reading.rows) {
      if (!InSpan(row.time, inputs.span)) continue;
      inputs.rows.push_back(row);
      used = true;
    }
    if (used) inputs.recordNames.push_back(name);
  }
  // Stable, so rows of the same millisecond keep the order of the names and of the lines within a
  // file.
  std::stable_sort(
      inputs.rows.begin(), inputs.rows.end(),
      [](const RecordRow& a, const RecordRow& b) { return a.time.unixMs < b.time.unixMs; });
}

bool IsAlarmEvent(const JournalEvent& event) {
  return event.kind == JournalKind::Alarm || event.kind == JournalKind::AlarmGone ||
         event.kind == JournalKind::Acknowledged;
}

void ReadJournals(const fs::path& where, ReportInputs& inputs) {
  // Each local day from the one before the span to its last.
  WallTime day = inputs.span.from;
  day.unixMs -= kMsPerDay;
  std::string last;
  // Half-day steps with a day's margin at both ends touch each local day; a repeated name is
  // skipped. For a span from the 18th 20:00 to the 19th 04:00 the steps run from the 17th 20:00 to
  // the 19th 20:00 and read three files. Without the margin the next step after the 18th 20:00
  // would pass the end and miss the 19th.
  for (; day.unixMs <= inputs.span.to.unixMs + kMsPerDay; day.unixMs += kMsPerDay / 2) {
    char name[kJournalRecordNameCapacity];
    if (JournalFileName(day, name, sizeof name) == 0 || last == name) continue;
    last = name;
    for (const JournalEvent& event : ReadJournalFile((where / fs::u8path(name)).u8string())) {
      // The margin also brings in events after the span, which are dropped, and earlier ones, of
      // which only those about alarms are kept, in their own list.
      if (InSpan(event.time, inputs.span)) {
        inputs.events.push_back(event);
      } else if (event.time.unixMs < inputs.span.from.unixMs && IsAlarmEvent(event)) {
        inputs.earlierAlarmEvents.push_back(event);
      }
    }
  }
  const auto byTime = [](const JournalEvent& a, const JournalEvent& b) {
    return a.time.unixMs < b.time.unixMs;
  };
  std::stable_sort(inputs.events.begin(), inputs.events.end(), byTime);
  std::stable_sort(inputs.earlierAlarmEvents.begin(), inputs.earlierAlarmEvents.end(), byTime);
}

}  // namespace

// YYYYMMDDHHMM of a wall time's local minute.
std::int64_t LocalMinute(WallTime time) {
  const CivilTime c = LocalCivilTime(time);
  // Two decimal digits per field make numeric order time order: 18.12.2026 19:20 becomes
  // 202612181920. That exceeds 32 bits, so the sum starts from a 64-bit year.
  return (((std::int64_t{c.year} * 100 + c.month) * 100 + c.day) * 100 + c.hour) * 100 + c.minute;
}

// The round files whose start lies within the span, each read whole.
void ReadRounds(const fs::path& where, ReportInputs& inputs) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
    std::string name;
    std::int64_t minute = 0;
    if (!Utf8OfPath(it->path().filename(), &name) || !RoundFileMinute(name, &minute)) continue;
    // Compared by whole minutes: a span starting at 19:20:45 still takes a round named for 19:20.
    if (minute >= LocalMinute(inputs.span.from) && minute <= LocalMinute(inputs.span.to)) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::ifstream file(where / fs::u8path(name), std::ios::binary);
    std::string line;
    ReportRound round;
    round.name = name;
    // Stops at 1000 rows, the header included. A file that does not open gives no line and so no
    // round.
    while (round.rows.size() < 1000 && std::getline(file, line)) {
      if (round.rows.empty() && line.compare(0, kUtf8MarkLength, kUtf8Mark) == 0) {
        line.erase(0, kUtf8MarkLength);
      }
      // The file is opened in binary mode, so a CR before the line feed is still there and would
      // end up in the last cell.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> cells;
      if (!line.empty() && SplitCsvLine(line.c_str(), line.size(), &cells)) {
        round.rows.push_back(cells);
      }
    }
    if (!round.rows.empty()) inputs.rounds.push_back(round);
  }
}

ReportInputs GatherReportInputs(const std::string& folder, const ReportSpan& span,
                                const ReportSite& site) {
  ReportInputs inputs;
  inputs.site = site;
  inputs.span = span;
  fs::path where;
  // A folder name that makes no path leaves the site and the span set and the lists empty.
  if (!Utf8Path(folder.c_str(), &where)) return inputs;
  ReadRecords(where, inputs);
  ReadJournals(where, inputs);
  ReadRounds(where, inputs);
  return inputs;
}
