// The records a shift report draws on, from a folder of session records
// split into parts (at midnight and at their size): every file whose rows
// reach into the span is taken, however long before it its session began,
// and no other.
#include "report/report_inputs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/wall_time.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kOffset = 180;  // UTC+03:00
constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kHour = 3600 * kSecond;
// 2026-12-18 00:00:00 at UTC+03:00.
constexpr std::int64_t kDay18 = 1797541200000;
constexpr std::int64_t kDay = 24 * kHour;

std::string IsoOf(std::int64_t unixMs) {
  char text[48];
  FormatIsoTime(WallTime{unixMs, kOffset}, text, sizeof text);
  return text;
}

// A record with rows every `stepS` seconds from `from` to `to` (inclusive).
void WriteRecord(const fs::path& path, std::int64_t from, std::int64_t to, int stepS) {
  std::ofstream out(path, std::ios::binary);
  out << "\xEF\xBB\xBF"
      << "Время / Time,\"P1, кгс/см2 / P1, kgf/cm2\"\r\n";
  for (std::int64_t t = from; t <= to; t += stepS * kSecond) out << IsoOf(t) << ",5.5\r\n";
}

TEST(ReportInputs, EveryPartOfALongSessionThatReachesIntoTheSpanIsTaken) {
  const fs::path folder =
      fs::temp_directory_path() / ("orb-report-inputs-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const struct {
    const char* name;
    std::int64_t from, to;
    int stepS;
  } files[] = {
      // A session of four days, split at each midnight.
      {"orb-20261215-100000.csv", kDay18 - 3 * kDay + 10 * kHour, kDay18 - 2 * kDay - kSecond, 60},
      {"orb-20261215-100000.2.csv", kDay18 - 2 * kDay, kDay18 - kDay - kSecond, 60},
      {"orb-20261215-100000.3.csv", kDay18 - kDay, kDay18 - kSecond, 60},
      {"orb-20261215-100000.4.csv", kDay18 + 6 * kHour, kDay18 + 9 * kHour, 10},
      // A site's session over midnight, its third file begun at its size.
      {"orb-20261217-230000-Severnaya.csv", kDay18 - kHour, kDay18 - kSecond, 10},
      {"orb-20261217-230000-Severnaya.2.csv", kDay18, kDay18 + 8 * kHour - kSecond, 60},
      {"orb-20261217-230000-Severnaya.3.csv", kDay18 + 10 * kHour,
       kDay18 + 10 * kHour + 600 * kSecond, 10},
      // After the span.
      {"orb-20261218-210000.csv", kDay18 + 21 * kHour, kDay18 + 22 * kHour, 10},
  };
  for (const auto& file : files) WriteRecord(folder / file.name, file.from, file.to, file.stepS);
  // A file of one cut row: read whole, nothing of it in the span.
  std::ofstream(folder / "orb-20261216-120000.csv", std::ios::binary)
      << "Время / Time,\"P1, кгс/см2 / P1, kgf/cm2\"\r\n2026-12-18T08:3";

  const ReportSpan span{{kDay18 + 8 * kHour, kOffset}, {kDay18 + 20 * kHour, kOffset}};
  const ReportInputs inputs = GatherReportInputs(folder.u8string(), span, ReportSite{});
  EXPECT_EQ(inputs.recordNames, (std::vector<std::string>{"orb-20261215-100000.4.csv",
                                                          "orb-20261217-230000-Severnaya.3.csv"}));
  // 08:00..09:00 every 10 s, and 10:00..10:10 every 10 s, in time order.
  ASSERT_EQ(inputs.rows.size(), 361u + 61u);
  EXPECT_EQ(inputs.rows.front().time.unixMs, span.from.unixMs);
  EXPECT_EQ(inputs.rows.back().time.unixMs, kDay18 + 10 * kHour + 600 * kSecond);
  for (std::size_t i = 1; i < inputs.rows.size(); ++i) {
    EXPECT_LT(inputs.rows[i - 1].time.unixMs, inputs.rows[i].time.unixMs);
  }
  fs::remove_all(folder);
}

// The rounds of the span: each round file whose start minute lies within it,
// read as its table; others, and files that only look like one, are not.
TEST(ReportInputs, TheRoundsStartedWithinTheSpanComeWithTheirTables) {
  const fs::path folder =
      fs::temp_directory_path() / ("orb-report-rounds-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string table =
      "\xEF\xBB\xBFОбъект,Итог\r\n\"Северная, 1\",выполнен\r\nЮжная,занято\r\n";
  for (const char* name :
       {"orb-round-20261218-0759.csv", "orb-round-20261218-0800.csv", "orb-round-20261218-1930.csv",
        "orb-round-20261218-2001.csv", "orb-round-2026121-80800.csv"}) {
    std::ofstream(folder / name, std::ios::binary) << table;
  }
  const ReportSpan span{{kDay18 + 8 * kHour, kOffset}, {kDay18 + 20 * kHour, kOffset}};
  const ReportInputs inputs = GatherReportInputs(folder.u8string(), span, ReportSite{});
  ASSERT_EQ(inputs.rounds.size(), 2u);
  EXPECT_EQ(inputs.rounds[0].name, "orb-round-20261218-0800.csv");
  EXPECT_EQ(inputs.rounds[1].name, "orb-round-20261218-1930.csv");
  ASSERT_EQ(inputs.rounds[0].rows.size(), 3u);
  EXPECT_EQ(inputs.rounds[0].rows[0], (std::vector<std::string>{"Объект", "Итог"}));
  EXPECT_EQ(inputs.rounds[0].rows[1], (std::vector<std::string>{"Северная, 1", "выполнен"}));
  fs::remove_all(folder);
}

}  // namespace
