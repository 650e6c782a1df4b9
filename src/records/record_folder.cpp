#include "records/record_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "files/utf8_file.h"

namespace fs = std::filesystem;

namespace {

// The file name in UTF-8; empty for a name that has none (a broken UTF-16
// name on Windows), which is then no record of this program.
std::string Utf8NameOf(const fs::path& path) {
  std::string name;
  return Utf8OfPath(path.filename(), &name) ? name : std::string();
}

bool PruneOrderBefore(const RecordFileEntry& a, const RecordFileEntry& b) {
  SessionRecordName first, second;
  if (ParseSessionRecordName(a.name, &first) && ParseSessionRecordName(b.name, &second)) {
    return RecordNameBefore(first, second);
  }
  return a.name < b.name;
}

// The folder as a path, created with its parents; false when it is none.
bool MakeFolder(const std::string& folder, fs::path* where) {
  std::error_code error;
  if (!Utf8Path(folder.c_str(), where)) return false;  // a UTF-8 path, whatever the code page
  fs::create_directories(*where, error);
  return fs::is_directory(*where, error);
}

// Removes old records beyond the limit; the files of `openSession` stay.
void PruneRecords(const fs::path& where, const SessionRecordName* openSession) {
  std::error_code error;
  std::vector<RecordFileEntry> records;
  for (fs::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
    SessionRecordName name;
    const std::string text = Utf8NameOf(it->path());
    if (!ParseSessionRecordName(text, &name)) continue;
    std::error_code sizeError;
    const std::uintmax_t size = it->file_size(sizeError);
    if (sizeError) continue;
    records.push_back({text, size, openSession != nullptr && SameSession(name, *openSession)});
  }
  for (const std::string& name : RecordsToPrune(records, kRecordFolderLimitBytes, 0)) {
    std::error_code removeError;
    fs::remove(where / fs::u8path(name), removeError);
  }
}

}  // namespace

std::vector<std::string> RecordsToPrune(std::vector<RecordFileEntry> files,
                                        std::uint64_t limitBytes, std::uint64_t incomingBytes) {
  std::sort(files.begin(), files.end(), PruneOrderBefore);
  std::uint64_t total = incomingBytes;
  for (const RecordFileEntry& file : files) total += file.size;
  std::vector<std::string> prune;
  for (std::size_t i = 0; i + 1 < files.size() && total > limitBytes; ++i) {
    if (files[i].inUse) continue;
    prune.push_back(files[i].name);
    total -= files[i].size;
  }
  return prune;
}

bool PrepareRecordFolder(const std::string& folder, WallTime sessionStart, std::string* path,
                         std::string_view site) {
  fs::path where;
  if (!MakeFolder(folder, &where)) return false;
  PruneRecords(where, nullptr);
  // Two sessions within a second: the later takes the next free second.
  for (int attempt = 0; attempt < 60; ++attempt) {
    std::error_code error;
    const fs::path candidate = where / fs::u8path(RecordNameForPart(sessionStart, 1, site));
    if (!fs::exists(candidate, error) && !error) return Utf8OfPath(candidate, path);
    sessionStart.unixMs += 1000;
  }
  return false;
}

bool PrepareRecordPart(const std::string& folder, const SessionRecordName& part,
                       std::string* path) {
  fs::path where;
  if (!MakeFolder(folder, &where)) return false;
  PruneRecords(where, &part);
  return Utf8OfPath(where / fs::u8path(RecordNameOf(part)), path);
}
