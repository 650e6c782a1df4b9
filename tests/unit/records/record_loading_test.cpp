// Records read back as samples: a past session's lines and its extent under
// a clock set back, and the latest hours of the record folder put before
// the live samples at start.
#include "records/record_loading.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "records/session_record.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kT0 = 1798833600000;  // 2027-01-01 20:00 UTC

// The value of p2 serves as the row's label: tests tell by it which rows came through and in what
// order.
RecordRow Row(std::int64_t timeMs, float p2) {
  RecordRow row;
  row.time = WallTime{timeMs, 180};
  row.values.p2 = p2;
  row.mains = 0;
  return row;
}

TEST(RecordSamples, ABackwardStepBreaksTheLineAndTheExtentHoldsEveryRow) {
  // The clock went back an hour after the second row; the last row lies a day before the first.
  const std::vector<RecordRow> rows = {Row(kT0, 1), Row(kT0 + 2000, 2), Row(kT0 - 3600000, 3),
                                       Row(kT0 - 3598000, 4), Row(kT0 - 86400000, 5)};
  std::vector<TrendSample> samples = SamplesOfRows(rows);
  ASSERT_EQ(samples.size(), rows.size());
  // The first sample has nothing before it, so it starts a line. Row 2 lies 3602 seconds before
  // row 1 and row 4 almost a day before row 3, so both break it. Row 3 follows row 2 by 2000 ms
  // and joins on.
  const bool gaps[] = {true, false, true, false, true};
  for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(samples[i].gapBefore, gaps[i]) << i;
  EXPECT_EQ(samples[0].mains, 0);
  EXPECT_EQ(samples[0].stepPercent, -1);
  const TrendSnapshot snapshot(std::move(samples));
  // The earliest time is in the last row and the latest in the second, so reading the extent off
  // the two ends would give the wrong answer.
  std::int64_t first = 0, last = 0;
  ASSERT_TRUE(snapshot.Extent(&first, &last));
  EXPECT_EQ(first, kT0 - 86400000);
  EXPECT_EQ(last, kT0 + 2000);
  EXPECT_FALSE(TrendSnapshot(std::vector<TrendSample>{}).Extent(&first, &last));
}

// Live samples have priority: older ones only fill the room left, and the newest of them win. With
// capacity 4 and two live samples there is room for two, so of 1, 2, 3 only 2 and 3 go in.
TEST(TrendStorePrepend, PutsEarlierSessionsBeforeTheLiveSamples) {
  struct Case {
    const char* what;
    std::size_t capacity;
    std::vector<std::int64_t> live, older, expected;  // times, oldest first
  };
  const Case cases[] = {
      {"an empty store", 5, {}, {1, 2, 3}, {1, 2, 3}},
      {"room for all", 5, {10, 11}, {1, 2, 3}, {1, 2, 3, 10, 11}},
      {"room for the newest of the older", 4, {10, 11}, {1, 2, 3}, {2, 3, 10, 11}},
      {"a full store", 2, {10, 11}, {1, 2, 3}, {10, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrendStore store(c.capacity);
    Measurements m;
    for (std::int64_t t : c.live) store.Append(SampleOf(t * 1000, m));
    std::vector<TrendSample> older;
    for (std::int64_t t : c.older) older.push_back(SampleOf(t * 1000, m));
    store.Prepend(older);
    TrendSnapshot snapshot(c.capacity);
    store.CopyTo(snapshot);
    ASSERT_EQ(snapshot.Count(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(snapshot.At(i).timeMs, c.expected[i] * 1000) << i;
      // A line breaks where the live samples begin.
      const bool liveStart = i > 0 && !c.live.empty() &&
                             snapshot.At(i).timeMs == c.live[0] * 1000 &&
                             i + c.live.size() == c.expected.size();
      if (liveStart) EXPECT_TRUE(snapshot.At(i).gapBefore) << i;
    }
    // The ring goes on from there.
    store.Append(SampleOf(12000, m));
    store.CopyTo(snapshot);
    EXPECT_EQ(snapshot.At(snapshot.Count() - 1).timeMs, 12000);
  }
}

class RecordFolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orb-loading-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  // Uses the record's own formatters, so the files have the same header and rows as the program's.
  // With no rows the file holds just the header.
  std::string Write(const std::string& name, const std::vector<RecordRow>& rows) {
    const std::string path = folder_ + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    char line[kRecordLineCapacity];
    std::fwrite(line, 1, FormatRecordHeader(line, sizeof line), file);
    for (const RecordRow& row : rows)
      std::fwrite(line, 1, FormatRecordRow(row, line, sizeof line), file);
    std::fclose(file);
    return path;
  }
  std::string folder_;
};

TEST_F(RecordFolderFixture, TheLatestHoursOfTheSessionRecordsOnly) {
  const std::string yesterday = Write("orb-20261231-100000.csv", {Row(kT0 - 86400000, 9)});
  // The file has only just been made, so its write time is set back by hand to fall outside the
  // eight hours asked for below.
  fs::last_write_time(yesterday, fs::file_time_type::clock::now() - std::chrono::hours(30));
  // The first row is nine hours old and must be dropped, although its file is recent enough to be
  // chosen: files are picked first, then rows by their time.
  const std::string earlier =
      Write("orb-20270101-150000.csv",
            {Row(kT0 - 9 * 3600000, 1), Row(kT0 - 3600000, 2), Row(kT0 - 3598000, 3)});
  const std::string later =
      Write("orb-20270101-193000.csv", {Row(kT0 - 600000, 4), Row(kT0 - 598000, 5)});
  // Two entries that must be passed over: a journal, whose name is not a record's, and a folder
  // that does have a record's name.
  Write("orb-journal-20270101.csv", {});
  fs::create_directory(folder_ + "/orb-20270101-180000.csv");

  // The age is given in seconds here, while the bounds of RecentSamples are in milliseconds.
  const std::vector<std::string> files = RecentRecordFiles(folder_, 8 * 3600);
  ASSERT_EQ(files, (std::vector<std::string>{earlier, later}));
  const std::vector<TrendSample> samples = RecentSamples(files, kT0 - 8 * 3600000, kT0, nullptr);
  ASSERT_EQ(samples.size(), 4u);
  const float p2[] = {2, 3, 4, 5};
  // The first kept sample starts a line, and so does the first of the second file, which comes 49
  // minutes 58 seconds after the sample before it. The others follow by two seconds.
  const bool gaps[] = {true, false, true, false};
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(samples[i].Value(TrendValue::P2), p2[i]) << i;
    EXPECT_EQ(samples[i].gapBefore, gaps[i]) << i;
  }
}

}  // namespace
