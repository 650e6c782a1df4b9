// The file names of session records, one pattern for the writer, the
// folder's pruning, the open dialog and the viewer:
//   orb-YYYYMMDD-HHMMSS[-SITE][.PART].csv
// The date and time are the local start of the session; SITE, when the
// record belongs to a site, is its name with letters and digits kept and
// anything else '_'; PART (2, 3, ...) numbers the files a session was split
// into, its first file having none. The names of one session's files differ
// only in their part.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/wall_time.h"

// The names as a file dialog's wildcard: every session record, and no
// journal day ("orb-journal-YYYYMMDD.csv" has no '-' at the 13th character).
constexpr char kSessionRecordWildcard[] = "orb-\?\?\?\?\?\?\?\?-\?\?\?\?\?\?*.csv";

struct SessionRecordName {
  std::int64_t start = 0;  // YYYYMMDDHHMMSS as a number: ordered as the times are
  std::string site;        // as in the name (UTF-8), empty without a site
  int part = 1;
};

constexpr int kLastRecordPart = 9999;
// The longest site part of a name, in characters.
constexpr std::size_t kLongestSiteName = 32;
// The longest name, in characters (each one unit of a Windows path).
constexpr std::size_t kLongestRecordFileName = 19 + 1 + kLongestSiteName + 5 + 4;

bool ParseSessionRecordName(std::string_view name, SessionRecordName* parsed);
bool IsSessionRecordName(std::string_view name);
// Whether two names are files of one session (the same start and site).
bool SameSession(const SessionRecordName& a, const SessionRecordName& b);
// Ordered by start, then site, then part.
bool RecordNameBefore(const SessionRecordName& a, const SessionRecordName& b);

// "orb-20261218-192001.csv": the first file of a session started then.
std::string RecordNameForStart(WallTime sessionStart);
// The file of a site's session; `siteName` is a text of the program.
std::string RecordNameForSite(WallTime sessionStart, std::string_view siteName);
// The file `part` (from 1) of a session, with a site or without (empty).
std::string RecordNameForPart(WallTime sessionStart, int part, std::string_view siteName = {});
// The name of the same session's file `part`.
std::string RecordNameOf(const SessionRecordName& name);
// The file of a round's results: "orb-round-20270101-1930.csv" for the
// local minute the round started.
std::string RoundFileName(WallTime started);
// The local minute a round file's name tells, as YYYYMMDDHHMM; false for
// any other name.
bool RoundFileMinute(const std::string& name, std::int64_t* minute);

// A site's name as it stands in a file name (UTF-8): letters and digits
// kept, anything else '_', cut to kLongestSiteName characters.
std::string SiteNameForFile(std::string_view siteName);
