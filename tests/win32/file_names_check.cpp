// filenamescheck.exe: the record folder's listings and paths on Windows
// itself. A folder that holds a name with an unpaired UTF-16 surrogate (which
// has no UTF-8 text) is pruned, journaled and reported on without a throw, and
// the name is left alone; a folder text that is no UTF-8 opens nothing. Each
// step runs as the writer thread runs it. Prints each fault; exits 1 when
// there is one.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>

#include "files/utf8_file.h"
#include "journal/journal_file.h"
#include "records/record_folder.h"
#include "report/report_inputs.h"

namespace {

int faults = 0;

void Check(bool good, const char* what) {
  if (good) return;
  std::printf("FAULT: %s\n", what);
  ++faults;
}

// `run` must neither throw nor end the program.
template <class Step>
void Guarded(const char* what, Step run) {
  try {
    run();
  } catch (const std::exception& error) {
    std::printf("FAULT: %s threw: %s\n", what, error.what());
    ++faults;
  }
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A file of a few bytes; false when the file system refuses the name.
bool MakeFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(file, "x\r\n", 3, &written, nullptr);
  CloseHandle(file);
  return true;
}

std::string Utf8Of(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

JournalEvent AnEvent(WallTime time) {
  JournalEvent event;
  event.time = time;
  SetJournalText(event, "check");
  return event;
}

}  // namespace

int main() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder =
      std::wstring(temp) + L"orb-names-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring names[] = {folder + L"\\orb-\xD800.csv", folder + L"\\orb-journal-\xDC01.csv"};
  bool made = true;
  for (const std::wstring& name : names) made = MakeFile(name) && made;
  if (!made) std::printf("note: the file system took no name with an unpaired surrogate\n");

  const WallTime now{1798761600000, 180};  // 2027-01-01 03:00 local
  const std::string utf8Folder = Utf8Of(folder);
  Guarded("the session record's folder", [&] {
    std::string path;
    Check(PrepareRecordFolder(utf8Folder, now, &path), "a session record has a path");
  });
  Guarded("the journal's daily file", [&] {
    JournalDailyFile journal;
    journal.SetFolder(utf8Folder);
    Check(journal.Write(AnEvent(now)), "the journal line is written");
  });
  Guarded("the shift report's inputs", [&] {
    GatherReportInputs(utf8Folder, ReportSpan{WallTime{now.unixMs - 3600000, 180}, now},
                       ReportSite{});
  });
  if (made) {
    for (const std::wstring& name : names) Check(Exists(name), "an odd name is left alone");
  }

  // A folder text of stray bytes, as a setting of another type once gave.
  const std::string stray("C:\\\xC8\xFF\x80", 6);
  Guarded("stray bytes as a folder", [&] {
    std::string path;
    Check(!PrepareRecordFolder(stray, now, &path), "no record in a folder that is no UTF-8");
    JournalDailyFile journal;
    journal.SetFolder(stray);
    Check(!journal.Write(AnEvent(now)), "no journal in a folder that is no UTF-8");
    Check(OpenUtf8File((stray + "\\x.csv").c_str(), "rb") == nullptr, "no file opened");
    GatherReportInputs(stray, ReportSpan{now, now}, ReportSite{});
  });

  for (const std::wstring& name : names) DeleteFileW(name.c_str());
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*.csv").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
  std::printf("%s: %d fault(s)\n", faults == 0 ? "ok" : "FAILED", faults);
  return faults == 0 ? 0 : 1;
}
