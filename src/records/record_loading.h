// Records read back as trend samples: a past session for the trend window
// (on a thread of its own, with its progress), and the latest hours of the
// record folder for the live trends at start, so that a shift spread over
// several sessions and restarts reads as one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/record_reader.h"
#include "records/trend_store.h"

struct LoadedRecord {
  RecordReadStatus status = RecordReadStatus::NotARecord;
  std::vector<TrendSample> samples;
  // Cut or Damaged: where the reading stopped (the line of the file
  // `stoppedInFile` names, one of the session's parts), and the rows read.
  std::size_t stoppedAtLine = 0;
  std::string stoppedInFile;
  std::size_t rows = 0;
  std::int32_t utcOffsetMinutes = 0;  // of the last row
};

// The rows in their order as samples: a row earlier than the one before,
// or later by more than kLongestJoinMs, starts a new line.
std::vector<TrendSample> SamplesOfRows(const std::vector<RecordRow>& rows);

// The record at `path` (with the other files of its session, joined).
LoadedRecord LoadRecord(const std::string& path, ReadProgress* progress);

// The session records of `folder` written to within the last `ageSeconds`
// (by the file system's clock), oldest name first.
std::vector<std::string> RecentRecordFiles(const std::string& folder, std::int64_t ageSeconds);
// The samples of `paths` (oldest first) from `fromMs` to `toMs`, each
// file's first sample starting a new line.
std::vector<TrendSample> RecentSamples(const std::vector<std::string>& paths, std::int64_t fromMs,
                                       std::int64_t toMs, ReadProgress* progress);
