// The line log on the record writer's thread: the callers' threads never
// touch the file, a full queue loses lines without waiting and says how
// many, and the record's failures reach the status bar and the line log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_files.h"
#include "fakes/virtual_clock.h"
#include "records/line_log.h"
#include "records/record_folder.h"
#include "records/record_writer.h"
#include "records/trend_recorder.h"
#include "screen/texts.h"

namespace fs = std::filesystem;

namespace {

// 2026-12-18 09:05:07.042 local (+03:00) at the first line, a millisecond
// later at each one after it.
constexpr WallTime kFirstLine{1797573907042, 180};
constexpr WallTime kSessionStart{1'797'621'800'123, 180};  // 2026-12-18 22:23:20 +03:00

// The text of each line the log wrote, without its time stamp and line end.
std::vector<std::string> Texts(FakeLogFile& file) {
  // The time stamp "2026-12-18 09:05:07.042" takes 23 characters and the space after it one more,
  // so the text begins at index 24. The length leaves out those 24 and the line end, 25 in all. A
  // line shorter than 24 characters would make substr throw.
  std::vector<std::string> texts;
  for (const std::string& line : file.Lines()) texts.push_back(line.substr(24, line.size() - 25));
  return texts;
}

// The order of the members matters: the log is built from the clock, the writer and the file, so
// they come before it and outlive it. The writer is not started here, so that a test can queue
// lines before its thread runs.
struct LogRig {
  VirtualClock clock{kFirstLine, 1};
  StdRecordFile recordFile;
  RecordWriter writer{recordFile};
  FakeLogFile file;
  LineLog log{"orb.log", clock, writer, file};
};

TEST(LineLogWriter, TheCallersThreadsHandLinesOverAndOnlyTheWriterWritesThem) {
  LogRig rig;
  const std::uint8_t frame[] = {0x01, 0x04, 0x00, 0x13, 0x00, 0x12, 0x81, 0xC2};
  // The thread is joined before the next line is handed over, which fixes the order and so the
  // stamps: .042 and .043 from this thread, .044 from the main one.
  std::thread poll([&] {
    rig.log.Attempt(
        {RequestKind::ReadMeasurements, AttemptOutcome::Short, frame, sizeof frame, nullptr, 0});
    rig.log.Event("teardown: a request failed five times");
  });
  poll.join();
  rig.log.LinkReleased(1);  // the interface thread
  EXPECT_TRUE(rig.file.Threads().empty()) << "nothing touched the file before the writer ran";

  // Lines queued before the start are kept and written now. They go to the fake file, so the
  // folder named here does not matter to them.
  ASSERT_TRUE(rig.writer.Start("/nonexistent/orb-records"));
  rig.writer.Drain();
  const std::vector<std::string> lines = rig.file.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "2026-12-18 09:05:07.042 attempt ReadMeasurements frame 01 04 00 13 00 12 81 C2"
            " reply - short\n");
  EXPECT_EQ(lines[2], "2026-12-18 09:05:07.044 link released (generation 1)\n");
  for (const std::thread::id thread : rig.file.Threads()) {
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_NE(thread, poll.get_id());
  }
  rig.writer.Stop();
}

TEST(LineLogWriter, AFullQueueLosesLinesWithoutWaitingAndSaysHowManyOnceThereIsRoom) {
  LogRig rig;
  ASSERT_TRUE(rig.writer.Start("/nonexistent/orb-records"));
  rig.file.Gate();
  rig.log.Event("first");
  // Without this wait the writer might not yet have taken "first", and the number of lines that
  // fit would change from run to run.
  rig.file.WaitUntilHeld();  // the writer is stuck in the disk
  // This has to exceed the queue's capacity, or nothing would be dropped.
  constexpr int kPosted = 300;
  for (int i = 0; i < kPosted; ++i) rig.log.Event(("line " + std::to_string(i)).c_str());
  rig.file.Release();
  rig.writer.Drain();
  rig.log.Event("after");
  rig.writer.Drain();

  // "first" still holds its slot while it is written.
  const int kept = static_cast<int>(RecordWriter::kLineQueueCapacity) - 1;
  const std::vector<std::string> texts = Texts(rig.file);
  // The three beside the kept lines are "first", the notice of the loss and "after". With a queue
  // of 8, for example, 7 lines would be kept, 293 dropped and 10 texts written, the notice at
  // index 8.
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(kept + 3));
  EXPECT_EQ(texts.front(), "first");
  EXPECT_EQ(texts[1], "line 0");
  EXPECT_EQ(texts[static_cast<std::size_t>(kept)], "line " + std::to_string(kept - 1));
  EXPECT_EQ(texts[static_cast<std::size_t>(kept) + 1],
            std::to_string(kPosted - kept) + " lines dropped: the line log's queue was full");
  EXPECT_EQ(texts.back(), "after");
  rig.writer.Stop();
}

class RecordFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orb-record-failure-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

// Each case runs one session with a header and one row through a real writer, and breaks it at a
// different step. The failure must come out once as a status text and once as a log line.
TEST_F(RecordFailureTest, EachFailedStepReachesTheStatusBarOnceAndTheLineLog) {
  enum class Setup { OpenFails, RowFails, FolderTooLong, FolderBlocked };
  struct Case {
    Setup setup;
    const char* status;
    const char* logged;
  };
  const Case cases[] = {
      {Setup::OpenFails, texts::kRecordFailed,
       "session record orb-20261218-222320.csv: open failed"},
      {Setup::RowFails, texts::kRecordFailed,
       "session record orb-20261218-222320.csv: write failed"},
      {Setup::FolderTooLong, texts::kRecordFolderTooLong,
       "session record orb-20261218-222320.csv: path too long"},
      {Setup::FolderBlocked, texts::kRecordFailed,
       "session record orb-20261218-222320.csv: open failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // Clears what the case before left, be it a folder or the plain file that blocks one.
    fs::remove_all(root / "records");
    FailingFile recordFile(c.setup == Setup::RowFails ? 2 : 100);  // the header, then the row
    recordFile.openSucceeds = c.setup != Setup::OpenFails;
    if (c.setup == Setup::FolderBlocked) std::ofstream(root / "records") << "not a folder";
    const std::string folder = (root / "records").string();
    // The sum leaves out the separator between folder and name, so the full path is one character
    // longer than the limit and must be refused.
    const std::size_t limit = c.setup == Setup::FolderTooLong
                                  ? folder.size() + RecordNameForStart(kSessionStart).size()
                                  : RecordWriter::kNoPathLimit;
    RecordWriter writer(recordFile);
    VirtualClock logClock{kFirstLine, 1};
    FakeLogFile logFile;
    LineLog log("orb.log", logClock, writer, logFile);
    // This clock stands still, so the record's name stays orb-20261218-222320.csv in each case.
    // The log has its own clock.
    VirtualClock wallClock{kSessionStart, 0};
    TrendStore store(16);
    TrendRecorder recorder(wallClock, store, writer);
    ASSERT_TRUE(writer.Start(folder, limit));

    recorder.SessionOpened();
    recorder.Measured(Measurements{});
    // The failure happens on the writer's thread, so the queue must be empty before Tick can be
    // expected to report it.
    writer.Drain();
    EXPECT_STREQ(recorder.Tick(true), c.status);
    EXPECT_EQ(recorder.Tick(true), nullptr) << "said once";
    EXPECT_EQ(Texts(logFile), std::vector<std::string>{c.logged});
    writer.Stop();
  }
}

}  // namespace
