// The folder of the session records: the pruning that keeps the records
// (and, with the same rule, the journal's daily files) within a total size.
// Only files named as this program names them are ever counted or removed,
// and never a file that is still in use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/record_names.h"
#include "records/wall_time.h"

// The setting (a string value under the program's registry key) that names
// the folder; without it the user's local application data folder is used.
constexpr char kRecordFolderValue[] = "RecordFolder";
// Old records go once all of them together exceed this.
constexpr std::uint64_t kRecordFolderLimitBytes = std::uint64_t{200} << 20;

struct RecordFileEntry {
  std::string name;
  std::uint64_t size = 0;
  bool inUse = false;  // today's journal, a file of the open session: never removed
};
// Of the files (any order), the names to remove, oldest first, so that the
// rest with `incomingBytes` more stay within `limitBytes`. Session records
// are ordered by their start and part, other files by name. The newest
// file and the files in use are never removed, even when the rest alone
// exceed the limit (a clock once set years ahead leaves files named after
// today: they count as the newest, and today's file still stays).
std::vector<std::string> RecordsToPrune(std::vector<RecordFileEntry> files,
                                        std::uint64_t limitBytes, std::uint64_t incomingBytes);

// Creates the folder with its parents, removes what RecordsToPrune names in
// it and gives the path of the new session's first file, the next free
// second when a record of that second exists; false when the folder cannot
// be made.
// `site`: the session's site (a text of the program), which the name carries.
bool PrepareRecordFolder(const std::string& folder, WallTime sessionStart, std::string* path,
                         std::string_view site = {});
// The same for the next file of an open session, whose files stay.
bool PrepareRecordPart(const std::string& folder, const SessionRecordName& part, std::string* path);
