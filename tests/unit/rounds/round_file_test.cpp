// The round file: its name, its mark, and a row for every site of the round.
#include "rounds/round_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RoundFile, NamesTheLocalMinuteTheRoundStarted) {
  // 2027-01-01 19:30:59 UTC, three hours ahead locally.
  const WallTime started{1798831859000LL, 180};
  // 19:30:59 plus 180 minutes is 22:30:59, and the seconds are dropped rather than rounded up to
  // 2231.
  EXPECT_EQ(RoundFileName(started), "orb-round-20270101-2230.csv");
}

TEST(RoundFile, HasTheMarkAHeaderAndARowPerSiteWithEmptyCellsForWhatWasNotRead) {
  const std::vector<Site> sites = {
      {"Северная, 1", "123", "07", ""}, {"B", "2", "02", ""}, {"C", "3", "03", ""}};
  // The third result is left as constructed, standing for a site the round never called.
  std::vector<SiteResult> results(3);
  results[0].outcome = RoundOutcome::Done;
  results[0].attempts = 2;
  results[0].measured = true;
  results[0].values.p1 = 5.25f;
  results[0].values.failureCode = 4;
  results[0].values.mode = 3;
  results[0].powerRead = true;
  results[0].power.input = 1;
  results[1].outcome = RoundOutcome::Busy;
  results[1].attempts = 4;
  const std::string text = FormatRoundFile(sites, results);
  ASSERT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0);
  std::vector<std::string> lines;
  // Starts past the three bytes of the mark and takes only text that ends in CR LF, so a last row
  // without its line end would be missing from the count.
  for (std::size_t start = 3, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind(u8"Объект,Телефон,Адрес,Время,Итог,P1,", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(u8"\"Северная, 1\",123,07,", 0), 0u) << lines[1];
  // Mode 3 appears as its name, the power input of 1 as "нет", and the row ends with the number of
  // calls. Values that were read but are zero print as zeros, unlike the empty cells of the busy
  // site below.
  EXPECT_NE(lines[1].find(u8",выполнен,5.25,0.00,0.0,0.0,Конт. P,4,нет,0.0,2"), std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find(u8",занято,,,,,,,,,4"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], "C,3,03,,,,,,,,,,,0");
}

}  // namespace
