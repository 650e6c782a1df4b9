// The folder of the session records: the file name of a session, and the
// pruning that keeps the records within a total size. Only files named as
// this program names its records are ever counted or removed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/wall_time.h"

// The setting (a string value under the program's registry key) that names
// the folder; without it the user's local application data folder is used.
constexpr char kRecordFolderValue[] = "RecordFolder";
// Old records go once all of them together exceed this.
constexpr std::uint64_t kRecordFolderLimitBytes = std::uint64_t{200} << 20;

// "orb-20261218-192001.csv" in local time; the length of every record's name.
constexpr std::size_t kRecordFileNameLength = 23;
std::size_t RecordFileName(WallTime sessionStart, char* buffer, std::size_t capacity);
bool IsRecordFileName(const char* name);

struct RecordFileEntry {
  std::string name;
  std::uint64_t size;
};
// Of the records (any order), the names to remove, oldest first (by name,
// which is by time), so that the rest with `incomingBytes` more stay within
// `limitBytes`. The newest record is never removed.
std::vector<std::string> RecordsToPrune(std::vector<RecordFileEntry> records,
                                        std::uint64_t limitBytes, std::uint64_t incomingBytes);

// Creates the folder with its parents, removes what RecordsToPrune names in
// it and gives the path of the new record; false when the folder cannot be
// made. A file that cannot be removed is left.
bool PrepareRecordFolder(const std::string& folder, WallTime sessionStart, std::string* path);
