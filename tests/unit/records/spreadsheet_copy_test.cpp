// The spreadsheet copy of the shown span: the system's list separator
// between cells, its decimal sign in numbers, the span only.
#include "records/spreadsheet_copy.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Four samples pass through SpreadsheetText once per pair of signs, and the whole text is
// compared, so a changed column order, rounding or line end fails too. The span is half-open: of
// samples at -1 s, 0, +2 s and +60 s from kT0, the two in the middle become rows.
constexpr std::int64_t kT0 = 1798822800000;  // 2027-01-01 20:00:00 +03:00

TrendSnapshot Fixture() {
  Measurements m;
  m.p1 = 12.5f;
  m.p2 = 5.25f;
  m.flow = 140.25f;
  m.temperature = -3.5f;
  m.svrlActual = 50;
  m.mode = 3;
  m.valveBits = 0x32;
  std::vector<TrendSample> samples;
  samples.push_back(SampleOf(kT0 - 1000, m, 0));  // before the span
  samples.push_back(SampleOf(kT0, m, 0));
  // The same m goes on into the last two samples, so what isn't set here keeps its earlier value.
  // In the second row the NaN becomes an empty cell, 3e38 switches to exponent form, and valve
  // bits of 0 leave the last cell empty.
  m.p2 = std::numeric_limits<float>::quiet_NaN();
  m.temperature = 3e38f;
  m.failureCode = 5;
  m.valveBits = 0;
  samples.push_back(SampleOf(kT0 + 2000, m, 1));
  samples.push_back(SampleOf(kT0 + 60000, m, -1));  // the span's end: outside
  return TrendSnapshot(std::move(samples));
}

TEST(SpreadsheetCopy, TheShownSpanInTheSystemsSeparatorAndDecimalSign) {
  struct Case {
    const char* what;
    SpreadsheetSigns signs;
    const char* header;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"Russian",
       {";", ","},
       "T;P1;P2;Q;Tg;S;M;F;N;V",
       "2027-01-01 20:00:00;12,50;5,25;140,2;-3,5;50;3;0;0;2 5 6",
       "2027-01-01 20:00:02;12,50;;140,2;3,000000E+38;50;3;5;1;"},
      {"English",
       {",", "."},
       "T,P1,P2,Q,Tg,S,M,F,N,V",
       "2027-01-01 20:00:00,12.50,5.25,140.2,-3.5,50,3,0,0,2 5 6",
       "2027-01-01 20:00:02,12.50,,140.2,3.000000E+38,50,3,5,1,"},
      // A decimal comma beside a comma separator: the numbers are quoted.
      {"both commas",
       {",", ","},
       "T,P1,P2,Q,Tg,S,M,F,N,V",
       "2027-01-01 20:00:00,\"12,50\",\"5,25\",\"140,2\",\"-3,5\",50,3,0,0,2 5 6",
       "2027-01-01 20:00:02,\"12,50\",,\"140,2\",\"3,000000E+38\",50,3,5,1,"},
      {"a tab",
       {"\t", "."},
       "T\tP1\tP2\tQ\tTg\tS\tM\tF\tN\tV",
       "2027-01-01 20:00:00\t12.50\t5.25\t140.2\t-3.5\t50\t3\t0\t0\t2 5 6",
       "2027-01-01 20:00:02\t12.50\t\t140.2\t3.000000E+38\t50\t3\t5\t1\t"},
  };
  const std::vector<std::string> header = {"T", "P1", "P2", "Q", "Tg", "S", "M", "F", "N", "V"};
  const TrendSnapshot samples = Fixture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t rows = 0;
    const std::string text =
        SpreadsheetText(samples, kT0, kT0 + 60000, 180, c.signs, header, &rows);
    EXPECT_EQ(rows, 2u);
    // The byte order mark comes once, before the header, and the last row ends in CR LF like the
    // others. The std::string comes first because two char pointers can't be added.
    EXPECT_EQ(text, std::string("\xEF\xBB\xBF") + c.header + "\r\n" + c.first + "\r\n" + c.second +
                        "\r\n");
  }
}

}  // namespace
