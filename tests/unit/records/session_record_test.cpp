// The session record: the CSV text (locale, quoting), the end of a record
// at its first write error, the writer thread with real files, the names
// and the pruning of the record folder.
#include "records/session_record.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/fake_files.h"
#include "fakes/virtual_clock.h"
#include "files/path_limit.h"
#include "records/record_folder.h"
#include "records/record_reader.h"
#include "records/record_writer.h"
#include "records/trend_recorder.h"
#include "screen/texts.h"

namespace fs = std::filesystem;

namespace {

// A different value in each column, so swapped columns change the text. svrlActual is the largest
// 16-bit number, and 0x32 is 00110010 with valve 1 as the lowest bit. The floats must come out in
// short form: 12.34, not 12.3400002.
Measurements Values() {
  Measurements m;
  m.p1 = 12.34f;
  m.p2 = 5.5f;
  m.temperature = -0.25f;
  m.flow = 1234.5f;
  m.svrlCalculated = 300;
  m.svrlActual = 65535;
  m.failureCode = 26;
  m.valveBits = 0x32;  // valves 2, 5, 6
  m.battery = 12.6f;
  m.mode = 3;
  return m;
}

constexpr WallTime kTime{1'797'621'800'123, 180};

std::string Row(const RecordRow& row) {
  char line[kRecordLineCapacity];
  const std::size_t length = FormatRecordRow(row, line, sizeof line);
  return std::string(line, length);
}

// Restores the locale a test changed.
struct LocaleGuard {
  // Copied into a string because a later setlocale call may overwrite the text the pointer refers
  // to. The destructor puts the locale back even when an ASSERT leaves the test early.
  std::string saved = std::setlocale(LC_ALL, nullptr);
  ~LocaleGuard() { std::setlocale(LC_ALL, saved.c_str()); }
};

TEST(RecordText, WritesEveryColumnWithAPointInAnyLocale) {
  LocaleGuard guard;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string expected =
      "2026-12-18T22:23:20.123+03:00,12.34,5.5,-0.25,1234.5,300,65535,00110010,26,1,12.6,3\r\n";
  for (const char* locale : {"C", "ru_RU.UTF-8", "de_DE.UTF-8"}) {
    // A locale that is not installed is passed over. "C" exists everywhere, so the row is compared
    // at least once.
    if (std::setlocale(LC_ALL, locale) == nullptr) continue;
    EXPECT_EQ(Row(RecordRow{kTime, Values(), 1}), expected) << locale;
  }
  // Before the first power-status reply the mains field is empty; a value
  // that is no number is written as such, never as a made-up number.
  Measurements odd = Values();
  odd.p2 = nan;
  odd.flow = -std::numeric_limits<float>::infinity();
  EXPECT_EQ(Row(RecordRow{kTime, odd, -1}),
            "2026-12-18T22:23:20.123+03:00,12.34,nan,-0.25,-inf,300,65535,00110010,26,,12.6,3\r\n");
}

TEST(RecordText, QuotesFieldsThatHoldCommasQuotesOrLineBreaks) {
  struct Case {
    const char* field;
    const char* written;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"P1, кгс/см2", "\"P1, кгс/см2\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"", ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::size_t length = 0;
    ASSERT_TRUE(AppendCsvField(c.field, buffer, sizeof buffer, &length));
    EXPECT_EQ(std::string(buffer, length), c.written);
  }
  char small[8];
  std::size_t length = 2;
  EXPECT_FALSE(AppendCsvField("a, b, c", small, sizeof small, &length));
  EXPECT_EQ(length, 2u) << "nothing of a field that does not fit";

  char header[kRecordLineCapacity];
  const std::string line(header, FormatRecordHeader(header, sizeof header));
  const std::string start = "\xEF\xBB\xBFВремя / Time,\"P1, кгс/см2 / P1, kgf/cm2\",";
  const std::string end = ",Режим / Mode\r\n";
  EXPECT_EQ(line.substr(0, start.size()), start);
  EXPECT_EQ(line.substr(line.size() - end.size()), end);
}

// Counts the lines and checks that each ends in '\r', getline having removed the '\n'. The text
// must hold no blank line, as back() needs a character. A last row that lacks just its '\n' would
// pass here, so callers check the end of the text or its size as well.
int WholeLines(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    EXPECT_EQ(line.back(), '\r') << "a line cut short: " << line;
    ++count;
  }
  return count;
}

TEST(SessionRecordFile, StopsAtTheFirstWriteErrorWithWholeRowsOnlyAndReportsItOnce) {
  // The header, two rows, then the disk fills: nothing of the failed line,
  // or part of it, from its first byte to all but its line end.
  const std::size_t parts[] = {0, 1, 40, 79};
  for (const std::size_t part : parts) {
    // The fourth append fails after leaving part bytes behind. The header is the first append and
    // each row one more, so it is the third row that fails.
    FailingFile file(4, part);
    SessionRecord record(file);
    ASSERT_TRUE(record.Begin("x.csv"));
    // Six rows are offered, but the last three come after the failure and must not reach the file;
    // appends therefore stays at 4.
    for (int i = 0; i < 6; ++i) record.Write(RecordRow{kTime, Values(), 0});
    EXPECT_EQ(file.appends, 4) << "no attempt after the failure";
    EXPECT_FALSE(record.Open());
    // Taking the outcome also clears it, which is why the second call gives Ok. The recorder's
    // single report per failure needs this.
    EXPECT_EQ(record.TakeOutcome(), FileOutcome::WriteFailed);
    EXPECT_EQ(record.TakeOutcome(), FileOutcome::Ok);
    EXPECT_EQ(WholeLines(file.written), 3) << "the header and the rows before the failure";
    // Looks at the '\n' too, which WholeLines cannot see, so no byte of the failed row may be left
    // after the second one.
    EXPECT_EQ(file.written.substr(file.written.size() - 4), ",3\r\n") << part;
  }
  // A header that fails part-way leaves an empty file.
  FailingFile header(1, 10);
  // Begin writes the header itself, so the failure shows in its result, and the ten bytes that got
  // through have to be taken back.
  SessionRecord headless(header);
  EXPECT_FALSE(headless.Begin("x.csv"));
  EXPECT_TRUE(header.written.empty());
  // The real file on a full device fails the same way.
  StdRecordFile full;
  SessionRecord onFull(full);
  // A Linux device on which each write fails for lack of space. The probe opens it first because
  // it may not exist here, in which case this part is passed over; it is closed again so that
  // Begin does its own open.
  if (full.Open("/dev/full")) {
    full.Close();
    EXPECT_FALSE(onFull.Begin("/dev/full"));
    EXPECT_EQ(onFull.TakeOutcome(), FileOutcome::WriteFailed);
  }
}

// Restores the file size limit and the signal a test changed.
struct FileSizeLimitGuard {
  // Lowers the soft limit and leaves the hard one as it was, since a process without privileges
  // may raise the soft limit again but not the hard one. The limit holds for the whole process, so
  // a guard should live no longer than the writes it is meant for.
  explicit FileSizeLimitGuard(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved);
    previous = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    applied = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  // The limit goes back before the signal: in the other order, a write past the limit in between
  // would end the process.
  ~FileSizeLimitGuard() {
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
  }
  rlimit saved{};
  void (*previous)(int) = SIG_DFL;
  bool applied = false;
};

TEST(SessionRecordFile, ARealFileThatFillsMidRowIsCutBackToItsLastWholeRow) {
  char pattern[] = "/tmp/orb-record-full-XXXXXX";
  // mkstemp creates the file and opens it. The test needs just the name, so the descriptor is
  // closed and the record opens the path itself.
  const int descriptor = ::mkstemp(pattern);
  ASSERT_GE(descriptor, 0);
  ::close(descriptor);
  const std::string path = pattern;
  char line[kRecordLineCapacity];
  const std::size_t header = FormatRecordHeader(line, sizeof line);
  // Overwrites the header in line, as only the two lengths are needed. It has to be the same row
  // that is written below, or the limit would not fall in the middle of the third.
  const std::size_t row = FormatRecordRow(RecordRow{kTime, Values(), 0}, line, sizeof line);
  int failures = 0;
  {
    // Room for the header, two rows and half of the third.
    FileSizeLimitGuard limit(header + 2 * row + row / 2);
    ASSERT_TRUE(limit.applied);
    StdRecordFile file;
    SessionRecord record(file);
    ASSERT_TRUE(record.Begin(path.c_str()));
    for (int i = 0; i < 5; ++i) record.Write(RecordRow{kTime, Values(), 0});
    // The outcome is carried out of the block because the record ends with it. The file is read
    // afterwards, when record and file are gone and the guard has restored the limit.
    failures = record.TakeOutcome() == FileOutcome::WriteFailed ? 1 : 0;
  }
  EXPECT_EQ(failures, 1);
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep the compiler from reading this line as the declaration of a
  // function.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The exact size proves that the part of the third row that fitted was cut off again.
  EXPECT_EQ(text.size(), header + 2 * row);
  EXPECT_EQ(WholeLines(text), 3);
  std::remove(path.c_str());
}

// Each reading two seconds after the one before, from kTime.
constexpr std::uint32_t kReadingStepMs = 2000;

// Binary mode keeps the '\r', so the rows expected by the tests end in "\r".
std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

class RecordFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orb-records-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Neither "deep" nor "records" is made here, so the writer has to create both levels.
    folder_ = root_ / "deep" / "records";
  }
  void TearDown() override { fs::remove_all(root_); }
  // The directory is listed in no particular order. Sorting by name also sorts by time, since the
  // name holds date and time from year to second. The iterator throws if the folder does not
  // exist, so call this after a record was written.
  std::vector<fs::path> Records() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
  }
  fs::path root_, folder_;
};

TEST_F(RecordFolderTest, WritesOneFilePerSessionWithOneRowPerReply) {
  StdRecordFile file;
  RecordWriter writer(file);
  ASSERT_TRUE(writer.Start(folder_.string()));
  VirtualClock clock{kTime, kReadingStepMs};
  TrendStore store(64);
  TrendRecorder recorder(clock, store, writer);

  recorder.SessionOpened();
  EXPECT_EQ(recorder.Tick(true), nullptr);
  recorder.Measured(Values());
  recorder.PowerStatusRead(1);
  Measurements second = Values();
  second.p2 = 7.25f;
  recorder.Measured(second);
  recorder.Tick(false);         // the session ended
  recorder.Measured(Values());  // a late reply belongs to no record
  recorder.SessionOpened();
  recorder.Tick(true);
  recorder.Measured(Values());
  writer.Drain();

  const std::vector<fs::path> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].filename().string(), "orb-20261218-222320.csv");
  const std::vector<std::string> first = ReadLines(records[0]);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].rfind("\xEF\xBB\xBFВремя / Time,", 0), 0u) << "UTF-8 with its mark";
  EXPECT_EQ(first[1],
            "2026-12-18T22:23:22.123+03:00,12.34,5.5,-0.25,1234.5,300,65535,00110010,26,,12.6,3\r");
  EXPECT_EQ(
      first[2],
      "2026-12-18T22:23:24.123+03:00,12.34,7.25,-0.25,1234.5,300,65535,00110010,26,1,12.6,3\r");
  const std::vector<std::string> next = ReadLines(records[1]);
  ASSERT_EQ(next.size(), 2u);
  EXPECT_NE(next[1].find(",26,,12.6,"), std::string::npos) << "mains unknown in a new session";

  // Four samples in the trend, the new session's first apart from the rest.
  TrendSnapshot snapshot(64);
  store.CopyTo(snapshot);
  ASSERT_EQ(snapshot.Count(), 4u);
  EXPECT_TRUE(snapshot.At(2).gapBefore);
  EXPECT_TRUE(snapshot.At(3).gapBefore);
  EXPECT_FALSE(snapshot.At(1).gapBefore);
  writer.Stop();
}

// A session's record goes on in its next file at local midnight and at the
// part size; every part starts with the header, and the parts read back as
// the session's rows.
TEST_F(RecordFolderTest, ARecordIsSplitAtMidnightAndAtItsSize) {
  StdRecordFile file;
  RecordWriter writer(file);
  char line[kRecordLineCapacity];
  const std::size_t row = FormatRecordRow(RecordRow{kTime, Values(), -1}, line, sizeof line);
  const std::size_t header = FormatRecordHeader(line, sizeof line);
  writer.SetPartBytes(header + 3 * row);  // three rows a part
  ASSERT_TRUE(writer.Start(folder_.string()));
  // The session at 22:23:20, then a reply every 20 minutes from 22:43:20:
  // three rows, one up to midnight, three from 00:03:20, one.
  VirtualClock clock{kTime, 20 * 60 * 1000};
  TrendStore store(64);
  TrendRecorder recorder(clock, store, writer);
  recorder.SessionOpened();
  for (int i = 0; i < 8; ++i) recorder.Measured(Values());
  writer.Drain();
  writer.Stop();
  const std::vector<std::string> expected = {
      "orb-20261218-222320.2.csv", "orb-20261218-222320.3.csv", "orb-20261218-222320.4.csv",
      "orb-20261218-222320.csv"};
  std::vector<std::string> names;
  for (const fs::path& path : Records()) names.push_back(path.filename().string());
  ASSERT_EQ(names, expected);
  const std::size_t rows[] = {1, 3, 1, 3};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::vector<std::string> lines = ReadLines(folder_ / names[i]);
    EXPECT_EQ(lines.size(), rows[i] + 1) << names[i];
    EXPECT_EQ(lines[0].rfind("\xEF\xBB\xBF", 0), 0u) << names[i];
  }
  EXPECT_EQ(ReadLines(folder_ / names[1])[1].rfind("2026-12-19T00:03:20", 0), 0u);
  const RecordReading joined = ReadSessionRecord(SessionRecordParts((folder_ / names[1]).string()));
  EXPECT_EQ(joined.status, RecordReadStatus::Whole);
  ASSERT_EQ(joined.rows.size(), 8u);
  for (std::size_t i = 1; i < joined.rows.size(); ++i) {
    EXPECT_EQ(joined.rows[i].time.unixMs - joined.rows[i - 1].time.unixMs, 20 * 60 * 1000);
  }
}

// Records named years ahead (a clock once set forward) count as the newest;
// the open session's files stay whatever they hold.
TEST_F(RecordFolderTest, APartPrunesOthersButNeverTheOpenSession) {
  fs::create_directories(folder_);
  for (const char* name : {"orb-20301230-100000.csv", "orb-20301231-100000.csv"}) {
    std::ofstream(folder_ / name) << "x";
    fs::resize_file(folder_ / name, std::uintmax_t{90} << 20);  // sparse
  }
  std::ofstream(folder_ / "orb-20261217-100000.csv") << "yesterday";
  std::string path;
  ASSERT_TRUE(PrepareRecordFolder(folder_.string(), kTime, &path));
  EXPECT_EQ(fs::path(path).filename().string(), "orb-20261218-222320.csv");
  std::ofstream(path) << "part one";
  fs::resize_file(path, std::uintmax_t{30} << 20);
  SessionRecordName part;
  ASSERT_TRUE(ParseSessionRecordName("orb-20261218-222320.2.csv", &part));
  ASSERT_TRUE(PrepareRecordPart(folder_.string(), part, &path));
  EXPECT_EQ(fs::path(path).filename().string(), "orb-20261218-222320.2.csv");
  std::vector<std::string> left;
  for (const fs::path& file : Records()) left.push_back(file.filename().string());
  EXPECT_EQ(left, (std::vector<std::string>{"orb-20261218-222320.csv", "orb-20301231-100000.csv"}));
}

TEST_F(RecordFolderTest, ARoundsSessionIsNamedWithItsSiteAndTakesTheNextFreeSecond) {
  std::string path;
  ASSERT_TRUE(PrepareRecordFolder(folder_.string(), kTime, &path, "Южная 2"));
  EXPECT_EQ(fs::path(path).filename().u8string(), "orb-20261218-222320-Южная_2.csv");
  std::ofstream(path) << "x";
  ASSERT_TRUE(PrepareRecordFolder(folder_.string(), kTime, &path, "Южная 2"));
  EXPECT_EQ(fs::path(path).filename().u8string(), "orb-20261218-222321-Южная_2.csv");
}

TEST_F(RecordFolderTest, AFolderThatCannotBeMadeIsReportedOnceAndTheSamplesGoOn) {
  fs::create_directories(root_);
  // A plain file in place of the parent makes it impossible to create the folder below it. Start
  // still returns true; the failure comes up when a session wants its file.
  std::ofstream(root_ / "deep") << "a file where the folder should be";
  StdRecordFile file;
  RecordWriter writer(file);
  ASSERT_TRUE(writer.Start(folder_.string()));
  VirtualClock clock{kTime, kReadingStepMs};
  TrendStore store(64);
  TrendRecorder recorder(clock, store, writer);
  recorder.SessionOpened();
  for (int i = 0; i < 3; ++i) recorder.Measured(Values());
  writer.Drain();
  int reports = 0;
  for (int tick = 0; tick < 5; ++tick) {
    const char* note = recorder.Tick(true);
    if (note != nullptr) ++reports;
  }
  EXPECT_EQ(reports, 1);
  // The version goes up by one a sample, so 3 means that all three reached the trend without a
  // record.
  EXPECT_EQ(store.Version(), 3u);
  writer.Stop();
}

TEST_F(RecordFolderTest, AFolderTooLongForThePlatformIsRefusedNeverCut) {
  StdRecordFile file;
  RecordWriter writer(file);
  const std::string folder = folder_.string();
  // Room for the folder and a separator but not the whole record name.
  ASSERT_TRUE(writer.Start(folder, folder.size() + RecordNameForStart(kTime).size()));
  VirtualClock clock{kTime, kReadingStepMs};
  TrendStore store(64);
  TrendRecorder recorder(clock, store, writer);
  for (int session = 0; session < 2; ++session) {
    recorder.SessionOpened();
    recorder.Measured(Values());
    writer.Drain();
    EXPECT_STREQ(recorder.Tick(true), texts::kRecordFolderTooLong) << "each session says so";
    EXPECT_EQ(recorder.Tick(true), nullptr);
    recorder.Tick(false);
  }
  writer.Stop();
  EXPECT_FALSE(fs::exists(folder_)) << "nothing made, nothing written elsewhere";
  EXPECT_EQ(store.Version(), 2u) << "the trends go on";

  struct Case {
    std::size_t length, added, limit;
    bool fits;
  };
  const Case cases[] = {
      {259, 0, 259, true},  {257, 2, 259, true}, {258, 2, 259, false},
      {260, 0, 259, false}, {0, 0, 259, false},  {1, static_cast<std::size_t>(-1), 259, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathFits(c.length, c.added, c.limit), c.fits) << c.length << "+" << c.added;
  }
}

TEST(RecordFolder, PrunesTheOldestBeyondTheLimit) {
  const std::vector<RecordFileEntry> records = {
      {"orb-20261218-100000.csv", 40},
      {"orb-20261216-100000.csv", 30},
      {"orb-20261217-100000.csv", 20},
      {"orb-20261219-100000.csv", 50},
  };
  struct Case {
    std::uint64_t limit, incoming;
    std::vector<std::string> pruned;
  };
  const Case cases[] = {
      {140, 0, {}},
      {139, 0, {"orb-20261216-100000.csv"}},
      {100, 0, {"orb-20261216-100000.csv", "orb-20261217-100000.csv"}},
      {100, 10, {"orb-20261216-100000.csv", "orb-20261217-100000.csv"}},
      {89, 0, {"orb-20261216-100000.csv", "orb-20261217-100000.csv", "orb-20261218-100000.csv"}},
      // The newest record stays even alone beyond the limit.
      {10, 0, {"orb-20261216-100000.csv", "orb-20261217-100000.csv", "orb-20261218-100000.csv"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordsToPrune(records, c.limit, c.incoming), c.pruned) << c.limit;
  }

  // A session's parts go in their order; files in use never go. Journals
  // named years ahead (a clock once set forward) count as the newest, and
  // today's journal stays however much they hold.
  const std::vector<RecordFileEntry> parts = {
      {"orb-20261216-100000.10.csv", 10}, {"orb-20261216-100000.2.csv", 10},
      {"orb-20261216-100000.csv", 10},    {"orb-20261217-100000.csv", 10, true},
      {"orb-20261218-100000.csv", 10},
  };
  EXPECT_EQ(RecordsToPrune(parts, 15, 0),
            (std::vector<std::string>{"orb-20261216-100000.csv", "orb-20261216-100000.2.csv",
                                      "orb-20261216-100000.10.csv"}));
  const std::vector<RecordFileEntry> journals = {
      {"orb-journal-20261216.csv", 5 << 20},
      {"orb-journal-20261218.csv", 1 << 10, true},
      {"orb-journal-20301231.csv", 15 << 20},
      {"orb-journal-20310101.csv", 15 << 20},
  };
  EXPECT_EQ(RecordsToPrune(journals, 20 << 20, 0),
            (std::vector<std::string>{"orb-journal-20261216.csv", "orb-journal-20301231.csv"}));
}

}  // namespace
