#include "records/record_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/utf8_file.h"

namespace fs = std::filesystem;

namespace {
constexpr char kPrefix[] = "orb-";
constexpr char kSuffix[] = ".csv";
constexpr std::size_t kNameLength = 23;  // orb-YYYYMMDD-HHMMSS.csv
}  // namespace

std::size_t RecordFileName(WallTime sessionStart, char* buffer, std::size_t capacity) {
  const CivilTime c = LocalCivilTime(sessionStart);
  const int written = std::snprintf(buffer, capacity, "%s%04d%02d%02d-%02d%02d%02d%s", kPrefix,
                                    c.year, c.month, c.day, c.hour, c.minute, c.second, kSuffix);
  return written > 0 && static_cast<std::size_t>(written) < capacity
             ? static_cast<std::size_t>(written)
             : 0;
}

bool IsRecordFileName(const char* name) {
  if (std::strlen(name) != kRecordFileNameLength) return false;
  if (std::strncmp(name, kPrefix, 4) != 0 || std::strcmp(name + 19, kSuffix) != 0) return false;
  for (int i = 4; i < 19; ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (i == 12 ? name[i] != '-' : !digit) return false;
  }
  return true;
}

std::vector<std::string> RecordsToPrune(std::vector<RecordFileEntry> records,
                                        std::uint64_t limitBytes, std::uint64_t incomingBytes) {
  std::sort(records.begin(), records.end(),
            [](const RecordFileEntry& a, const RecordFileEntry& b) { return a.name < b.name; });
  std::uint64_t total = incomingBytes;
  for (const RecordFileEntry& record : records) total += record.size;
  std::vector<std::string> prune;
  for (std::size_t i = 0; i + 1 < records.size() && total > limitBytes; ++i) {
    prune.push_back(records[i].name);
    total -= records[i].size;
  }
  return prune;
}

bool PrepareRecordFolder(const std::string& folder, WallTime sessionStart, std::string* path) {
  std::error_code error;
  // The folder is a UTF-8 path, whatever the system's code page.
  fs::path where;
  if (!Utf8Path(folder.c_str(), &where)) return false;
  fs::create_directories(where, error);
  if (!fs::is_directory(where, error)) return false;
  std::vector<RecordFileEntry> records;
  for (fs::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
    // A name without a UTF-8 text (an unpaired surrogate on Windows) is no record.
    std::string name;
    if (!Utf8OfPath(it->path().filename(), &name) || !IsRecordFileName(name.c_str())) continue;
    std::error_code sizeError;
    const std::uintmax_t size = it->file_size(sizeError);
    if (!sizeError) records.push_back({name, size});
  }
  for (const std::string& name : RecordsToPrune(records, kRecordFolderLimitBytes, 0)) {
    std::error_code removeError;
    fs::remove(where / name, removeError);
  }
  // Two sessions within a second: the later takes the next free second.
  for (int attempt = 0; attempt < 60; ++attempt) {
    char name[32];
    if (RecordFileName(sessionStart, name, sizeof name) == 0) return false;
    const fs::path candidate = where / name;
    if (!fs::exists(candidate, error)) {
      return Utf8OfPath(candidate, path);
    }
    sessionStart.unixMs += 1000;
  }
  return false;
}
