// recordfilescheck.exe: session records and journal files on Windows itself,
// as the program built with its texts in code page 1251 writes and reads
// them. A record and a journal day are written in UTF-8 with their mark; a
// record of an earlier version in code page 1251 reads; a record another
// program holds without sharing is refused as unreadable, a folder as a
// folder and a missing name as missing. Prints each fault; exits 1 when
// there is one.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "journal/journal_file.h"
#include "records/record_reader.h"
#include "records/session_record.h"
#include "records/text_encoding.h"

namespace {

int faults = 0;

void Check(bool good, const char* what) {
  if (good) return;
  std::printf("FAULT: %s\n", what);
  ++faults;
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
      bytes.append(chunk, got);
    }
    std::fclose(file);
  }
  return bytes;
}

void WriteAll(const std::string& path, const std::string& bytes) {
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

// "Время / Time" in UTF-8, as a file of this program begins after its mark.
constexpr char kTimeHeaderUtf8[] = "\xD0\x92\xD1\x80\xD0\xB5\xD0\xBC\xD1\x8F / Time,";

}  // namespace

int main() {
  Check(kProgramTextIsCp1251, "the program's texts are in code page 1251");
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder =
      std::string(temp) + "orb-records-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  const WallTime start{1797621800123, 180};

  // A record as the program writes it.
  const std::string record = folder + "\\orb-20261218-222320.csv";
  {
    StdRecordFile file;
    SessionRecord session(file);
    Check(session.Begin(record.c_str()), "the record opens");
    RecordRow row;
    row.time = start;
    row.values.p1 = 12.5f;
    session.Write(row);
    session.End();
  }
  const std::string written = ReadAll(record);
  Check(written.rfind(std::string(kUtf8Mark) + kTimeHeaderUtf8, 0) == 0,
        "the record begins with the mark and its header in UTF-8");
  RecordReading reading = ReadRecordFile(record);
  Check(reading.status == RecordReadStatus::Whole && reading.rows.size() == 1 &&
            reading.rows[0].values.p1 == 12.5f,
        "the record reads back");

  // The same record as an earlier version wrote it, in code page 1251.
  const std::size_t headerEnd = written.find("\r\n");
  const std::string earlier = folder + "\\orb-20261218-222321.csv";
  WriteAll(earlier, Cp1251FromUtf8(written.substr(kUtf8MarkLength, headerEnd - kUtf8MarkLength)) +
                        written.substr(headerEnd));
  reading = ReadRecordFile(earlier);
  Check(reading.status == RecordReadStatus::Whole && reading.rows.size() == 1,
        "a record in code page 1251 reads");

  // Held by another program that shares nothing.
  const std::wstring wide(record.begin(), record.end());
  HANDLE held = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(held != INVALID_HANDLE_VALUE, "the record can be held");
  Check(ReadRecordFile(record).status == RecordReadStatus::NoAccess,
        "a record held without sharing is unreadable");
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  Check(ReadRecordFile(folder).status == RecordReadStatus::Folder, "a folder is a folder");
  Check(ReadRecordFile(folder + "\\orb-20261218-000000.csv").status == RecordReadStatus::Missing,
        "a missing name is missing");

  // A journal day: UTF-8 with its mark, its text back in code page 1251.
  {
    JournalDailyFile journal;
    journal.SetFolder(folder);
    JournalEvent event;
    event.time = start;
    SetJournalText(event, "Сеть пропала");
    Check(journal.Write(event), "the journal writes");
  }
  const std::string day = folder + "\\orb-journal-20261218.csv";
  Check(ReadAll(day).rfind(std::string(kUtf8Mark) + kTimeHeaderUtf8, 0) == 0,
        "the journal begins with the mark and its header in UTF-8");
  const std::vector<JournalEvent> events = ReadJournalFile(day);
  Check(events.size() == 1 && std::strcmp(events[0].text, "Сеть пропала") == 0,
        "the journal's text reads back as the program's");

  for (const std::string& path : {record, earlier, day}) DeleteFileA(path.c_str());
  RemoveDirectoryA(folder.c_str());
  std::printf("%s: %d fault(s)\n", faults == 0 ? "ok" : "FAILED", faults);
  return faults == 0 ? 0 : 1;
}
