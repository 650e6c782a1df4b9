// The shift report over 24 hours of records: 43,200 rows (one reply every
// 2 s) in 24 session records of an hour, and a journal with an alarm, its
// acknowledgement and a command each hour. Prints the time to read the files,
// to build the HTML and to write it, and the report's size; asserts nothing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "journal/journal_file.h"
#include "records/record_folder.h"
#include "records/session_record.h"
#include "report/report_file.h"
#include "report/report_html.h"

namespace fs = std::filesystem;

namespace {

// 2026-12-18 00:00:00 at UTC+03:00.
constexpr WallTime kDayStart{1797541200000, 180};
constexpr std::int64_t kHourMs = 3600 * 1000;
constexpr int kHours = 24;
constexpr int kRowsPerHour = 1800;

void WriteRecords(const fs::path& folder) {
  StdRecordFile file;
  char line[kRecordLineCapacity];
  for (int hour = 0; hour < kHours; ++hour) {
    RecordRow row;
    row.time = {kDayStart.unixMs + hour * kHourMs, 180};
    file.Open((folder / RecordNameForStart(row.time)).string().c_str());
    file.Append(line, FormatRecordHeader(line, sizeof line));
    for (int i = 0; i < kRowsPerHour; ++i) {
      const double t = (hour * kRowsPerHour + i) / 900.0;
      row.time.unixMs = kDayStart.unixMs + hour * kHourMs + i * 2000;
      row.values.p1 = static_cast<float>(12.0 + std::sin(t));
      row.values.p2 = static_cast<float>(5.0 + 0.5 * std::cos(t));
      row.values.temperature = static_cast<float>(10.0 + std::sin(t / 7));
      row.values.flow = static_cast<float>(120.0 + 20 * std::sin(t / 3));
      row.values.failureCode = i > 900 && i < 960 ? 5 : 0;
      row.mains = i > 1200 && i < 1260 ? 1 : 0;
      file.Append(line, FormatRecordRow(row, line, sizeof line));
    }
    file.Close();
  }
}

void WriteJournal(const fs::path& folder) {
  JournalDailyFile journal;
  journal.SetFolder(folder.string());
  const char* texts[] = {"Отказ: код 5",
                         "Тревога: отказ, код 5",
                         "Квитировано: отказ, код 5; оператор ivanov",
                         "Тревога снята: отказ, код 5",
                         "Режим: QA (код 4)",
                         "Сеть пропала",
                         "Тревога: пропадание сети",
                         "Канал закрыт: запрос без ответа"};
  const JournalKind kinds[] = {
      JournalKind::Failure, JournalKind::Alarm, JournalKind::Acknowledged, JournalKind::AlarmGone,
      JournalKind::Command, JournalKind::Mains, JournalKind::Alarm,        JournalKind::Link};
  for (int hour = 0; hour < kHours; ++hour) {
    // A failure every third hour; the mains lost and the link dropped every eighth.
    for (int i = 0; i < 8; ++i) {
      if (i < 4 && hour % 3 != 0) continue;
      if (i >= 5 && hour % 8 != 5) continue;
      JournalEvent event;
      event.time = {kDayStart.unixMs + hour * kHourMs + (1800 + i * 60) * std::int64_t{1000}, 180};
      event.kind = kinds[i];
      SetJournalText(event, texts[i]);
      journal.Write(event);
    }
  }
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

// "--keep DIR": the records, the journal and the report are made in DIR and
// left there (the report's picture in the docs is drawn from them).
int main(int argc, char** argv) {
  const bool keep = argc == 3 && std::string(argv[1]) == "--keep";
  const fs::path folder =
      keep ? fs::path(argv[2])
           : fs::temp_directory_path() / ("orb-report-bench-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  WriteRecords(folder);
  WriteJournal(folder);
  const ReportSpan span{kDayStart, {kDayStart.unixMs + kHours * kHourMs, 180}};
  const ReportSite site{"01", "COM1", "ГРС Северная"};
  constexpr int kRuns = 5;
  std::vector<double> read, build, write, total;
  std::size_t rows = 0, bytes = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const ReportInputs inputs = GatherReportInputs(folder.string(), span, site);
    read.push_back(MsSince(start));
    const auto built = std::chrono::steady_clock::now();
    const std::string html = BuildShiftReportHtml(inputs, span.to);
    build.push_back(MsSince(built));
    const auto written = std::chrono::steady_clock::now();
    WriteReportFile((folder / ReportFileName(span.to)).string(), html);
    write.push_back(MsSince(written));
    total.push_back(MsSince(start));
    rows = inputs.rows.size();
    bytes = html.size();
  }
  auto print = [](const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    std::printf("%-34s mean %8.1f ms, min %8.1f ms, max %8.1f ms\n", what,
                sum / static_cast<double>(ms.size()), ms.front(), ms.back());
  };
  std::printf("shift report of 24 h: %zu rows in %d records, report %zu bytes, %d runs\n", rows,
              kHours, bytes, kRuns);
  print("read the records and journals", read);
  print("build the HTML", build);
  print("write the file", write);
  print("the whole report", total);
  if (!keep) fs::remove_all(folder);
  return 0;
}
