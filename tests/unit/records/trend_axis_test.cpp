// The value axes scale to the data in view; the time axis labels round
// local clock times.
#include "records/trend_axis.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "records/wall_time.h"

namespace {

// Tables of inputs and exact results pin down the scaling of value axes, the choice of time ticks
// and the texts for axis values, clock times, ISO stamps and dates. Times are UTC milliseconds
// with an offset in minutes, and the offset decides both the text and where round ticks fall. The
// time axis test formats the tick that ChooseTimeTicks returns, so it checks the two together.
TEST(ValueAxis, HoldsTheDataInRoundSteps) {
  struct Case {
    double low, high;
    int maxTicks;
    double axisLow, axisHigh, step;
    int decimals;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The step is the finest round one that keeps within maxTicks: 0 to 12.3 in steps of 2 needs 7
  // steps up to 14, so a limit of 5 moves it to steps of 5 and a top of 15. Reversed or non-finite
  // bounds give the fixed axis 0 to 1.
  const Case cases[] = {
      {5.02, 5.97, 5, 5.0, 6.0, 0.2, 1},
      {0.0, 12.3, 5, 0.0, 15.0, 5.0, 0},
      {0.0, 12.3, 7, 0.0, 14.0, 2.0, 0},
      {-3.2, 17.0, 4, -10.0, 20.0, 10.0, 0},
      {118.0, 161.5, 6, 110.0, 170.0, 10.0, 0},
      {5.5, 5.5, 5, 5.0, 6.0, 0.2, 1},   // flat: widened around it
      {0.0, 0.0, 5, -0.5, 0.5, 0.5, 1},  // flat at zero
      {0.001, 0.004, 3, 0.001, 0.004, 0.001, 3},
      {2.0, 1.0, 5, 0.0, 1.0, 0.5, 1},  // no data
      {nan, 3.0, 5, 0.0, 1.0, 0.5, 1},  // never breaks the scale
      {0.0, inf, 5, 0.0, 1.0, 0.5, 1},
  };
  for (const Case& c : cases) {
    const ValueAxis axis = ScaleValueAxis(c.low, c.high, c.maxTicks);
    const std::string where = std::to_string(c.low) + ".." + std::to_string(c.high);
    EXPECT_NEAR(axis.low, c.axisLow, 1e-9) << where;
    EXPECT_NEAR(axis.high, c.axisHigh, 1e-9) << where;
    EXPECT_NEAR(axis.step, c.step, 1e-12) << where;
    EXPECT_EQ(axis.decimals, c.decimals) << where;
    // Where low is NaN or above high there is no bound to hold, so the axis is compared with
    // itself and passes.
    EXPECT_LE(axis.low, std::isfinite(c.low) && c.low <= c.high ? c.low : axis.low) << where;
    // This counts the steps, not the lines at their ends: 5.0 to 6.0 by 0.2 is 5 steps. The small
    // allowance absorbs the rounding of the division.
    EXPECT_LE((axis.high - axis.low) / axis.step, c.maxTicks + 1e-9) << where;
  }
}

TEST(ValueAxis, LabelsWithAPointInAnyLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // The name is copied because the next setlocale call may overwrite the string that the pointer
  // refers to.
  const std::string saved = previous != nullptr ? previous : "C";
  // ru_RU writes a decimal comma in printf; the labels must not follow it.
  const bool comma = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
  char text[32];
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // A value that rounds to zero loses its minus sign: -0.00001 with one decimal is "0.0".
  const Case cases[] = {{5.2, 1, "5.2"},
                        {-0.00001, 1, "0.0"},
                        {12, 0, "12"},
                        {0.004, 3, "0.004"},
                        {-10, 0, "-10"},
                        // Large values are never blank: 3e38 in fixed form has 39 digits.
                        {3e38, 0, "3e38"},
                        {-1.5e29, 1, "-1.5e29"},
                        {3.014e38, 0, "3.01e38"},
                        {5e11, 0, "500000000000"}};
  for (const Case& c : cases) {
    FormatAxisValue(c.value, c.decimals, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
  // The locale belongs to the whole process, so it is put back before GTEST_SKIP, which returns
  // from the test.
  std::setlocale(LC_ALL, saved.c_str());
  if (!comma) GTEST_SKIP() << "no ru_RU.UTF-8 locale here: checked in the C locale only";
}

TEST(TimeAxis, LabelsRoundLocalClockTimesThatFitTheWidth) {
  // 2026-12-18 19:23:20 UTC; Moscow is UTC+3.
  const std::int64_t t0 = 1'797'621'800'000 - 40'000;
  struct Case {
    std::int64_t span;
    std::int32_t offset;
    int maxLabels;
    std::int64_t step;
    const char* first;  // local clock time of the first tick
  };
  const std::int64_t minute = 60000;
  // The offset shifts the grid: at +05:30 the start is 00:52:40 local, so the first hourly tick is
  // 01:00, which is 19:30 UTC and no whole hour there.
  const Case cases[] = {
      {minute, 180, 10, 10000, "22:22:40"},  // zoomed in to the shortest span
      {minute, 180, 3, 30000, "22:23:00"},
      {10 * minute, 180, 8, 2 * minute, "22:24"},
      {10 * minute, 180, 12, minute, "22:23"},
      {60 * minute, 180, 8, 10 * minute, "22:30"},
      {480 * minute, 180, 9, 60 * minute, "23:00"},
      {480 * minute, 180, 5, 120 * minute, "00:00"},
      {480 * minute, 330, 9, 60 * minute, "01:00"},  // half-hour offsets keep whole local hours
      {3 * 1440 * minute, 180, 8, 720 * minute, "00:00"},        // a record of three days
      {30 * 1440 * minute, 180, 8, 5 * 1440 * minute, "00:00"},  // whole days
      // A stamp in the year 9999: a handful of ticks, not millions.
      {253'402'300'799'000 - t0, 180, 12, 500000 * 1440 * minute, "00:00"},
  };
  for (const Case& c : cases) {
    const TimeTicks ticks = ChooseTimeTicks(t0, t0 + c.span, c.offset, c.maxLabels);
    EXPECT_EQ(ticks.stepMs, c.step);
    EXPECT_GE(ticks.firstMs, t0);
    // Together with the line above, this proves that no earlier tick in view was passed over.
    EXPECT_LT(ticks.firstMs, t0 + ticks.stepMs);
    // A span holds at most this many ticks, both ends counted: one minute by 30 s gives 3, which
    // just fits a limit of 3.
    EXPECT_LE(c.span / ticks.stepMs + 1, c.maxLabels);
    EXPECT_EQ(ticks.Dates(), ticks.stepMs >= 1440 * minute);
    char text[16];
    FormatClockTime(WallTime{ticks.firstMs, c.offset}, ticks.Seconds(), text, sizeof text);
    EXPECT_STREQ(text, c.first) << c.span << " " << c.maxLabels;
  }
}

TEST(WallTime, WritesIsoTimeStampsWithTheLocalOffset) {
  char text[40];
  struct Case {
    WallTime time;
    const char* iso;
  };
  // The -1 case needs rounding down, not towards zero: one millisecond before the epoch belongs to
  // the previous day, with a fraction of .999.
  const Case cases[] = {
      {{1'797'621'800'123, 180}, "2026-12-18T22:23:20.123+03:00"},
      {{1'797'621'800'123, -330}, "2026-12-18T13:53:20.123-05:30"},
      {{951'782'400'000, 0}, "2000-02-29T00:00:00.000+00:00"},
      {{-1, 0}, "1969-12-31T23:59:59.999+00:00"},
  };
  for (const Case& c : cases) {
    FormatIsoTime(c.time, text, sizeof text);
    EXPECT_STREQ(text, c.iso);
  }
  EXPECT_EQ(FormatIsoTime(cases[0].time, text, 10), 0u) << "too small a buffer";
}

TEST(WallTimeText, DateAndTimeWithAndWithoutSecondsAndARefusedShortBuffer) {
  char text[40];
  const WallTime time{1'797'621'800'123, 180};
  EXPECT_EQ(FormatDateAndTime(time, true, text, sizeof text), 19u);
  EXPECT_STREQ(text, "18.12.2026 22:23:20");
  EXPECT_EQ(FormatDateAndTime(time, false, text, sizeof text), 16u);
  EXPECT_STREQ(text, "18.12.2026 22:23");
  // The returned length leaves out the terminator, so 16 characters need 17 bytes and a capacity
  // of 16 is refused. 11 would hold just the date and its terminator, yet the result is still 0,
  // not a shortened text.
  for (std::size_t capacity : {std::size_t{1}, std::size_t{11}, std::size_t{16}}) {
    EXPECT_EQ(FormatDateAndTime(time, false, text, capacity), 0u) << capacity;
  }
}

}  // namespace
