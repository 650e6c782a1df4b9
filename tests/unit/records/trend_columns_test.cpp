// Mainly records/trend_columns; also the sample rings of records/trend_store they are built from.
// The sample rings and their reduction to pixel columns: wrap, gaps, NaN,
// extremes, one column per pixel, markers.
#include "records/trend_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "records/trend_store.h"

namespace {

// NaN compares unequal to everything, itself included, so the tests never compare a drawn value
// with it; they ask whether the column has data.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Only time, p2 and mode vary. p1 stays at 12, so a sample whose p2 is NaN or infinite still holds
// one finite value, which the gap test relies on at its end.
TrendSample Sample(std::int64_t timeMs, float p2, std::uint8_t mode = 3) {
  Measurements m;
  m.p1 = 12;
  m.p2 = p2;
  m.mode = mode;
  return SampleOf(timeMs, m);
}

// Flattens the snapshot in index order, so one vector comparison checks the count, the order and
// the values together.
std::vector<float> P2Values(const TrendSnapshot& s) {
  std::vector<float> values;
  for (std::size_t i = 0; i < s.Count(); ++i) values.push_back(s.At(i).Value(TrendValue::P2));
  return values;
}

TEST(TrendStore, KeepsTheNewestSamplesOldestFirstWhenTheRingWraps) {
  TrendStore store(5);
  TrendSnapshot snapshot(5);
  for (int i = 0; i < 3; ++i) store.Append(Sample(i * 2000, static_cast<float>(i)));
  store.CopyTo(snapshot);
  EXPECT_EQ(P2Values(snapshot), (std::vector<float>{0, 1, 2}));
  // Twelve samples now went into five slots: 0 to 6 are overwritten and 7 to 11 remain. Sample 7
  // came 2000 ms after sample 6, yet it must start the line in the snapshot because its
  // predecessor is gone.
  for (int i = 3; i < 12; ++i) store.Append(Sample(i * 2000, static_cast<float>(i)));
  store.CopyTo(snapshot);
  EXPECT_EQ(P2Values(snapshot), (std::vector<float>{7, 8, 9, 10, 11}));
  // The version counts appends, not held samples: 12 here, although the ring keeps 5.
  EXPECT_EQ(store.Version(), 12u);
  // The line starts at the first sample and joins the rest.
  EXPECT_TRUE(snapshot.At(0).gapBefore);
  for (std::size_t i = 1; i < 5; ++i) EXPECT_FALSE(snapshot.At(i).gapBefore) << i;
}

TEST(TrendStore, BreaksTheLineAtSessionEndsSilencesAndClockSteps) {
  TrendStore store(16);
  store.Append(Sample(10000, 1));  // the first sample starts a line
  store.Append(Sample(12000, 1));  // joins
  store.MarkGap();                 // session ended
  store.Append(Sample(14000, 1));
  store.Append(Sample(16000, 1));
  store.Append(Sample(16000 + kLongestJoinMs + 1, 1));     // replies missed
  store.Append(Sample(16000 + kLongestJoinMs + 2001, 1));  // joins
  store.Append(Sample(20000, 1));                          // the clock went back
  TrendSnapshot snapshot(16);
  store.CopyTo(snapshot);
  const bool expected[] = {true, false, true, false, true, false, true};
  ASSERT_EQ(snapshot.Count(), 7u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(snapshot.At(i).gapBefore, expected[i]) << i;
}

TEST(TrendStore, FindsTheSampleNearestTheMouse) {
  TrendStore store(8);
  for (int i = 0; i < 4; ++i) store.Append(Sample(i * 2000, static_cast<float>(i)));
  TrendSnapshot snapshot(8);
  store.CopyTo(snapshot);
  // The samples lie at 0, 2000, 4000 and 6000. 2900 is 900 ms from index 1 and 1100 ms from index
  // 2; 3100 is the mirror case. 20000 is 14000 ms from the last sample, beyond the 1500 allowed,
  // hence -1.
  EXPECT_EQ(snapshot.Nearest(2900, 1500), 1);
  EXPECT_EQ(snapshot.Nearest(3100, 1500), 2);
  EXPECT_EQ(snapshot.Nearest(20000, 1500), -1);
}

// The samples of a record as read, in their order, with the nearest sample
// to every time from before the first to after the last found as a scan of
// all of them finds it: the nearest, the first of equals.
TEST(TrendSnapshot, FindsTheNearestSampleWhateverTheOrderOfTheRows) {
  std::vector<std::int64_t> shuffled;
  for (int i = 0; i < 600; ++i) shuffled.push_back((i * 7919) % 600 * 1000);
  const struct {
    const char* what;
    std::vector<std::int64_t> times;
  } cases[] = {
      {"in order", {0, 2000, 4000, 6000, 8000, 10000}},
      {"clock set back an hour",
       {3600000, 3602000, 3604000, 3606000, 1000, 3000, 3603000, 3605000, 3609000}},
      {"a last row a day before the first", {86400000, 86402000, 86404000, 0}},
      {"duplicate stamps", {0, 2000, 2000, 2000, 4000, 2000, 2000, 6000}},
      {"one row", {5000}},
      {"rows shuffled", shuffled},
  };
  for (const auto& c : cases) {
    std::vector<TrendSample> samples;
    for (std::int64_t t : c.times) samples.push_back(Sample(t, 1));
    const TrendSnapshot snapshot(std::move(samples));
    const auto [low, high] = std::minmax_element(c.times.begin(), c.times.end());
    const std::int64_t step = *high - *low > 4000000 ? 997 : 250;
    for (std::int64_t at = *low - 3000; at <= *high + 3000; at += step) {
      for (std::int64_t within : {std::int64_t{800}, std::int64_t{3000}}) {
        long expected = -1;
        std::int64_t best = within + 1;
        for (std::size_t i = 0; i < c.times.size(); ++i) {
          const std::int64_t d = std::llabs(c.times[i] - at);
          if (d < best) best = d, expected = static_cast<long>(i);
        }
        ASSERT_EQ(snapshot.Nearest(at, within), expected) << c.what << " at " << at;
      }
    }
  }
}

TEST(TrendColumns, KeepsASpikeOfOneSampleAmongEightHours) {
  TrendStore store;
  // A start of this size needs 64-bit arithmetic: it overflows 32 bits, and a float near it steps
  // by 131072 ms, which would merge dozens of samples.
  const std::int64_t start = 1'800'000'000'000;
  for (std::size_t i = 0; i < kTrendCapacity; ++i) {
    // All three values are exact in binary, so the float comparisons below can be strict.
    const float p2 = (i == 7777) ? 9.5f : (i == 9000 ? 0.25f : 5.0f);
    store.Append(Sample(start + static_cast<std::int64_t>(i) * 2000, p2));
  }
  TrendSnapshot snapshot;
  store.CopyTo(snapshot);
  // The end is exclusive and lies one sample interval after the last sample, so the whole ring
  // falls inside the view.
  const TrendView view{start, start + static_cast<std::int64_t>(kTrendCapacity) * 2000, 640};
  std::vector<TrendColumn> columns(640);
  BuildTrendColumns(snapshot, TrendValue::P2, view, columns.data());
  const int spike = view.ColumnOf(start + 7777 * 2000);
  const int dip = view.ColumnOf(start + 9000 * 2000);
  for (int c = 0; c < 640; ++c) {
    ASSERT_TRUE(columns[c].hasData) << c;
    // The spike raises only the high of its column. The low stays at 5 because ordinary samples
    // share that column; the dip works the other way round.
    EXPECT_EQ(columns[c].high, c == spike ? 9.5f : 5.0f) << c;
    EXPECT_EQ(columns[c].low, c == dip ? 0.25f : 5.0f) << c;
    EXPECT_EQ(columns[c].joinsPrevious, c > 0) << c;
  }
  float low = 0, high = 0;
  ASSERT_TRUE(ColumnRange(columns.data(), 640, &low, &high));
  EXPECT_EQ(low, 0.25f);
  EXPECT_EQ(high, 9.5f);
}

TEST(TrendColumns, PutsEachSampleInExactlyOneColumnOfTheView) {
  // 10 columns of 1 s; samples every 250 ms from before to after the view.
  const TrendView view{10000, 20000, 10};
  TrendStore store(200);
  // 48 samples, of which 40 lie in the view; the four before 10000 and the four from 20000 on must
  // not leak into the edge columns.
  for (std::int64_t t = 9000; t < 21000; t += 250) {
    // The value is the time in seconds, so a wrong first or last value tells directly which sample
    // was misplaced.
    store.Append(Sample(t, static_cast<float>(t) / 1000));
  }
  TrendSnapshot snapshot(200);
  store.CopyTo(snapshot);
  std::vector<TrendColumn> columns(10);
  BuildTrendColumns(snapshot, TrendValue::P2, view, columns.data());
  for (int c = 0; c < 10; ++c) {
    // Column 1, for example, holds 11.0, 11.25, 11.5 and 11.75. The values rise, so first equals
    // low and last equals high, and a sample exactly on a boundary belongs to the column on its
    // right.
    const float from = static_cast<float>(10 + c);
    EXPECT_EQ(columns[c].first, from) << c;
    EXPECT_EQ(columns[c].low, from) << c;
    EXPECT_EQ(columns[c].last, from + 0.75f) << c;
    EXPECT_EQ(columns[c].high, from + 0.75f) << c;
  }
  EXPECT_FALSE(columns[0].joinsPrevious) << "its predecessor lies before the view";
  // The view is half open: 10000 is inside and 20000 is not. 19999 gives (19999 - 10000) / 1000,
  // rounded down to column 9.
  EXPECT_EQ(view.ColumnOf(9999), -1);
  EXPECT_EQ(view.ColumnOf(20000), -1);
  EXPECT_EQ(view.ColumnOf(19999), 9);
  // A column maps back to its left edge: 10000 + 3 * 1000.
  EXPECT_EQ(view.TimeOf(3), 13000);
}

TEST(TrendColumns, DrawsNoLineAcrossAGapOrAValueThatIsNoNumber) {
  // One sample per column; the values of the columns and whether each joins.
  struct Case {
    float value;
    bool gapBefore;
    bool hasData;
    bool joins;
  };
  const Case cases[] = {
      {5.0f, true, true, false},    // the line starts
      {5.5f, false, true, true},    // joins
      {kNaN, false, false, false},  // no value: nothing drawn
      {6.0f, false, true, false},   // does not join across the NaN
      {kInf, false, false, false},  // infinite: nothing drawn
      {-kInf, false, false, false}, {6.5f, false, true, false},
      {7.0f, false, true, true},    {7.5f, true, true, false},  // the session was interrupted
  };
  const int width = static_cast<int>(sizeof cases / sizeof cases[0]);
  TrendStore store(32);
  for (int i = 0; i < width; ++i) {
    if (cases[i].gapBefore) store.MarkGap();
    store.Append(Sample(i * 1000 + 500, cases[i].value));
  }
  TrendSnapshot snapshot(32);
  store.CopyTo(snapshot);
  std::vector<TrendColumn> columns(static_cast<std::size_t>(width));
  BuildTrendColumns(snapshot, TrendValue::P2, TrendView{0, width * 1000, width}, columns.data());
  for (int i = 0; i < width; ++i) {
    EXPECT_EQ(columns[i].hasData, cases[i].hasData) << i;
    EXPECT_EQ(columns[i].joinsPrevious, cases[i].joins) << i;
    if (cases[i].hasData) EXPECT_EQ(columns[i].low, cases[i].value) << i;
  }
  // The scale sees only the finite values.
  float low = 0, high = 0;
  ASSERT_TRUE(ColumnRange(columns.data(), width, &low, &high));
  EXPECT_EQ(low, 5.0f);
  EXPECT_EQ(high, 7.5f);
  // The other values of the same samples are drawn whole.
  BuildTrendColumns(snapshot, TrendValue::P1, TrendView{0, width * 1000, width}, columns.data());
  for (int i = 0; i < width; ++i) EXPECT_TRUE(columns[i].hasData) << i;
}

// Zoomed in, the line runs on to the plot's edges: to the sample before the
// view that the first sample in view continues, and to the one after the
// view that follows the last; never across a break (a clock set back makes
// one too) or to a value that is no number.
TEST(TrendColumns, FindTheSamplesOutsideTheViewThatTheLineJoins) {
  struct Row {
    std::int64_t timeMs;
    float value;
    bool gapBefore;
  };
  const struct {
    const char* what;
    std::vector<Row> rows;
    bool before, after;
    std::int64_t beforeMs, afterMs;
  } cases[] = {
      {"both joined",
       {{0, 1, true},
        {2000, 2, false},
        {4000, 3, false},
        {6000, 4, false},
        {8000, 5, false},
        {10000, 6, false}},
       true,
       true,
       2000,
       8000},
      {"a break at each edge",
       {{2000, 2, true}, {4000, 3, true}, {6000, 4, false}, {8000, 5, true}},
       false,
       false,
       0,
       0},
      {"no number outside",
       {{2000, kNaN, true}, {4000, 3, false}, {6000, 4, false}, {8000, kInf, false}},
       false,
       false,
       0,
       0},
      {"nothing outside", {{4000, 3, true}, {6000, 4, false}}, false, false, 0, 0},
      {"nothing in view", {{2000, 2, true}, {8000, 5, false}}, false, false, 0, 0},
  };
  const TrendView view{3000, 7000, 4};
  for (const auto& c : cases) {
    std::vector<TrendSample> samples;
    for (const Row& row : c.rows) {
      TrendSample sample = Sample(row.timeMs, row.value);
      sample.gapBefore = row.gapBefore;
      samples.push_back(sample);
    }
    const TrendSnapshot snapshot(std::move(samples));
    std::vector<TrendColumn> columns(4);
    TrendEdge before, after;
    BuildTrendColumns(snapshot, TrendValue::P2, view, columns.data(), &before, &after);
    EXPECT_EQ(before.present, c.before) << c.what;
    EXPECT_EQ(after.present, c.after) << c.what;
    if (c.before) {
      EXPECT_EQ(before.timeMs, c.beforeMs) << c.what;
      EXPECT_EQ(before.column, view.ColumnOf(4000)) << c.what;
      EXPECT_EQ(before.value, 2.0f) << c.what;
    }
    if (c.after) {
      EXPECT_EQ(after.timeMs, c.afterMs) << c.what;
      EXPECT_EQ(after.column, view.ColumnOf(6000)) << c.what;
      EXPECT_EQ(after.value, 5.0f) << c.what;
    }
  }
}

TEST(TrendColumns, MarksModeFailureValveMainsAndLinkChangesInTheirColumns) {
  Measurements m;
  TrendStore store(16);
  struct Step {
    std::uint8_t mode, failure, valves;
    int mains;  // the input byte; -1 not read yet
    bool gap;
    std::uint8_t expected;
  };
  const Step steps[] = {
      {3, 0, 0x32, -1, false, 0},  // the first sample marks nothing
      {3, 0, 0x32, 0, false, 0},   // the first power status is no change
      {1, 0, 0x32, 0, false, kModeMarker},
      {1, 5, 0x33, 0, false, kFailureMarker | kValveMarker},
      {1, 5, 0x33, 0xFF, false, kMainsMarker},  // bit 0: the mains went
      {1, 5, 0x33, 1, false, 0},
      {1, 0, 0x33, 0, false, kFailureMarker | kMainsMarker},  // both came back
      {1, 0, 0x33, -1, true, kLinkMarker},                    // a new session
  };
  constexpr int kSteps = sizeof steps / sizeof steps[0];
  int i = 0;
  for (const Step& step : steps) {
    m.mode = step.mode;
    m.failureCode = step.failure;
    m.valveBits = step.valves;
    if (step.gap) store.MarkGap();
    store.Append(SampleOf(i++ * 2000, m, step.mains));
  }
  TrendSnapshot snapshot(16);
  store.CopyTo(snapshot);
  std::uint8_t markers[kSteps];
  BuildTrendMarkers(snapshot, TrendView{0, kSteps * 2000, kSteps}, markers);
  for (int c = 0; c < kSteps; ++c) EXPECT_EQ(markers[c], steps[c].expected) << c;
}

}  // namespace
