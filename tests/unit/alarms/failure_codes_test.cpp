// failure-codes.txt: good lines give meanings; duplicate, out-of-range and
// malformed lines are skipped and named once.
#include "alarms/failure_codes.h"

#include <gtest/gtest.h>

namespace {

TEST(FailureCodes, GoodLinesGiveMeaningsAndTheRestAreSkippedByNumber) {
  FailureCodes codes;
  codes.Parse(
      "\xEF\xBB\xBF"
      "5 = Отказ датчика P2\r\n"  // 1: good, after a byte-order mark
      "# comment\n"               // 2
      "\n"                        // 3
      "  26=Перегрев  \n"         // 4: good, blanks trimmed
      "5 = Другое\n"              // 5: a duplicate: the first stays
      "0 = Нет отказа\n"          // 6: out of range
      "256 = Много\n"             // 7: out of range
      "12 Отказ\n"                // 8: no '='
      "x = Буква\n"               // 9: no number
      "13 =\n"                    // 10: no meaning
      "14 = \xC0\xC1\n"           // 11: not UTF-8
      "255 = Последний");         // 12: good, no line end
  EXPECT_EQ(codes.Meaning(5), "Отказ датчика P2");
  EXPECT_EQ(codes.Meaning(26), "Перегрев");
  EXPECT_EQ(codes.Meaning(255), "Последний");
  for (int code : {0, 12, 13, 14}) EXPECT_EQ(codes.Meaning(static_cast<std::uint8_t>(code)), "");
  EXPECT_EQ(codes.Skipped(), (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(codes.SkippedText(), "failure-codes.txt: пропущены строки 5, 6, 7, 8, 9, 10, 11");
}

TEST(FailureCodes, ACodeWithoutMeaningShowsItsNumberAndNoFileSkipsNothing) {
  FailureCodes codes;
  EXPECT_FALSE(codes.Load("/nonexistent/failure-codes.txt"));
  EXPECT_EQ(FailureMeaningText(codes, 5), "код 5");
  EXPECT_EQ(codes.SkippedText(), "");
}

TEST(FailureCodes, AVeryLongMeaningIsCutWholeCharacters) {
  FailureCodes codes;
  std::string line = "7 = ";
  for (int i = 0; i < 200; ++i) line += "Ж";
  codes.Parse(line);
  EXPECT_LE(codes.Meaning(7).size(), FailureCodes::kMeaningCapacity);
  EXPECT_EQ(codes.Meaning(7).size() % 2, 0u);  // two bytes per letter, none cut
}

}  // namespace
