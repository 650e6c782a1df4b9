/*
 * Turns the rows of session records into trend samples, along two paths. For one chosen session,
 * the path is widened to all files of that session, their rows are read as one list, and the list
 * is converted with its status and stopping place carried along. For the latest hours, a folder is
 * first filtered by name and write time into a sorted list of paths, and each file is then read by
 * itself and cut to a time window. Both paths compare neighbouring stamps to decide where a trend
 * line breaks.
 */
#include "records/record_loading.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "files/utf8_file.h"
#include "records/record_folder.h"
#include "records/record_names.h"

namespace fs = std::filesystem;

namespace {

TrendSample SampleOfRow(const RecordRow& row) {
  TrendSample sample = SampleOf(row.time.unixMs, row.values, row.mains);
  sample.stepPercent = -1;  // the record has no column for it
  return sample;
}

std::string Utf8Name(const fs::path& path) {
  std::string name;
  return Utf8OfPath(path.filename(), &name) ? name : std::string();
}

// The file name of the UTF-8 path `text`; empty for a text that is no UTF-8.
std::string Utf8NameOfText(const std::string& text) {
  fs::path path;
  return Utf8Path(text.c_str(), &path) ? Utf8Name(path) : std::string();
}

// Session records by their start, then their part (".10" after ".2").
bool RecordPathBefore(const std::string& a, const std::string& b) {
  SessionRecordName first, second;
  if (!ParseSessionRecordName(Utf8NameOfText(a), &first) ||
      !ParseSessionRecordName(Utf8NameOfText(b), &second)) {
    return a < b;
  }
  return RecordNameBefore(first, second);
}

}  // namespace

std::vector<TrendSample> SamplesOfRows(const std::vector<RecordRow>& rows) {
  std::vector<TrendSample> samples;
  samples.reserve(rows.size());
  for (const RecordRow& row : rows) {
    TrendSample sample = SampleOfRow(row);
    if (samples.empty()) {
      sample.gapBefore = true;
    } else {
      // Equal stamps (a step of 0) and a step of exactly kLongestJoinMs still join.
      const std::int64_t step = sample.timeMs - samples.back().timeMs;
      sample.gapBefore = step < 0 || step > kLongestJoinMs;
    }
    samples.push_back(sample);
  }
  return samples;
}

LoadedRecord LoadRecord(const std::string& path, ReadProgress* progress) {
  const std::vector<std::string> parts = SessionRecordParts(path);
  RecordReading reading = ReadSessionRecord(parts, progress);
  LoadedRecord loaded;
  loaded.status = reading.status;
  loaded.stoppedAtLine = reading.stoppedAtLine;
  // Filled whenever the index lies within `parts`, so the status, not this name, tells whether the
  // reading stopped early.
  if (reading.stoppedInPart < parts.size()) {
    loaded.stoppedInFile = Utf8NameOfText(parts[reading.stoppedInPart]);
  }
  loaded.rows = reading.rows.size();
  if (!reading.rows.empty()) loaded.utcOffsetMinutes = reading.rows.back().time.utcOffsetMinutes;
  loaded.samples = SamplesOfRows(reading.rows);
  return loaded;
}

std::vector<std::string> RecentRecordFiles(const std::string& folder, std::int64_t ageSeconds) {
  std::vector<std::string> paths;
  std::error_code error;
  fs::path where;
  if (!Utf8Path(folder.c_str(), &where)) return paths;
  // Taken from the file system's own clock, so that it compares directly with last_write_time
  // below.
  const auto oldest = fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds);
  for (fs::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
    if (!IsSessionRecordName(Utf8Name(it->path()))) continue;
    std::error_code timeError;
    const auto written = it->last_write_time(timeError);
    if (timeError || written < oldest || !it->is_regular_file(timeError)) continue;
    std::string path;
    if (Utf8OfPath(it->path(), &path)) paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end(), RecordPathBefore);  // the names hold the start: by time
  return paths;
}

std::vector<TrendSample> RecentSamples(const std::vector<std::string>& paths, std::int64_t fromMs,
                                       std::int64_t toMs, ReadProgress* progress) {
  std::vector<TrendSample> samples;
  for (const std::string& path : paths) {
    if (progress != nullptr && progress->stop.load()) break;
    // The status is not looked at: rows read before a cut or damaged line still count.
    const RecordReading reading = ReadRecordFile(path, progress);
    bool first = true;
    for (const RecordRow& row : reading.rows) {
      if (row.time.unixMs < fromMs || row.time.unixMs > toMs) continue;
      TrendSample sample = SampleOfRow(row);
      const std::int64_t step = samples.empty() ? 0 : sample.timeMs - samples.back().timeMs;
      // `first` stays set while rows fall outside the window, so the break lands on the file's
      // first row inside it, even when that row follows the previous file closely.
      sample.gapBefore = first || step < 0 || step > kLongestJoinMs;
      first = false;
      samples.push_back(sample);
    }
  }
  return samples;
}
