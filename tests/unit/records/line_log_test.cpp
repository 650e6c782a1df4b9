// The diagnostic line log: the exact lines, the bound on its size, and a file
// that cannot be written; written by the record writer's thread.
#include "records/line_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "fakes/fake_files.h"
#include "fakes/virtual_clock.h"
#include "records/record_writer.h"

namespace {

// 2026-12-18 09:05:07.042 local (+03:00) at the first line, a millisecond
// later at each one after it.
constexpr WallTime kFirstLine{1797573907042, 180};

std::string Contents(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class LineLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orb-line-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    path = dir + "/orb.log";
    ASSERT_TRUE(writer.Start(dir));
  }
  void TearDown() override {
    writer.Stop();
    for (const std::string& file : {path, path + ".1"}) std::remove(file.c_str());
    ::rmdir((dir + "/later").c_str());
    ::rmdir(dir.c_str());
  }

  std::string dir, path;
  VirtualClock clock{kFirstLine, 1};
  StdRecordFile recordFile;
  RecordWriter writer{recordFile};
  StdLogFile file;
};

TEST_F(LineLogTest, WritesOneTimeStampedLinePerAttemptAndEvent) {
  const std::uint8_t frame[] = {0x01, 0x03, 0x00, 0x25, 0x00, 0x12, 0xD4, 0x0C};
  const std::uint8_t exception[] = {0x01, 0x83, 0x02, 0xC0, 0xF1};
  {
    LineLog log(path.c_str(), clock, writer, file);
    log.LinkOpened("COM1", 1);
    log.Attempt({RequestKind::ReadRefs, AttemptOutcome::Short, frame, sizeof frame, nullptr, 0});
    log.Attempt({RequestKind::ReadRefs, AttemptOutcome::Exception, frame, sizeof frame, exception,
                 sizeof exception});
    log.Event("teardown: a request failed five times");
    log.LinkReleased(1);
    writer.Drain();
    EXPECT_TRUE(log.Healthy());
  }
  EXPECT_EQ(Contents(path),
            "2026-12-18 09:05:07.042 link opened COM1 (generation 1)\n"
            "2026-12-18 09:05:07.043 attempt ReadRefs frame 01 03 00 25 00 12 D4 0C reply - short\n"
            "2026-12-18 09:05:07.044 attempt ReadRefs frame 01 03 00 25 00 12 D4 0C"
            " reply 01 83 02 C0 F1 exception 02\n"
            "2026-12-18 09:05:07.045 teardown: a request failed five times\n"
            "2026-12-18 09:05:07.046 link released (generation 1)\n");
}

TEST_F(LineLogTest, RotatesAtItsSizeKeepingOneOlderFile) {
  constexpr long kRotate = 400;
  const std::uint8_t reply[255] = {};
  LineLog log(path.c_str(), clock, writer, file, kRotate);
  for (int i = 0; i < 20; ++i) {
    log.Attempt({RequestKind::ReadMeasurements, AttemptOutcome::Answered, reply, 8, reply, 255});
  }
  writer.Drain();
  struct stat current {
  }, older{};
  ASSERT_EQ(::stat(path.c_str(), &current), 0);
  ASSERT_EQ(::stat((path + ".1").c_str(), &older), 0);
  // A file is rotated once it reaches the bound, so none grows past it by
  // more than one line.
  const long longestLine = static_cast<long>(LineLog::kLineCapacity) + 32;
  EXPECT_LT(current.st_size, kRotate + longestLine);
  EXPECT_LT(older.st_size, kRotate + longestLine);
  EXPECT_GE(older.st_size, kRotate);
}

long FileSize(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

TEST_F(LineLogTest, AFailedRotationStopsTheLogUntilTheNextSessionAndSaysSoOnce) {
  constexpr long kRotate = 400;
  const std::uint8_t reply[255] = {};
  const AttemptRecord attempt{
      RequestKind::ReadMeasurements, AttemptOutcome::Answered, reply, 8, reply, 255};
  // A folder that is not empty where the older file goes: it can be
  // neither removed nor replaced.
  const std::string older = path + ".1";
  const std::string blocker = older + "/keep";
  ASSERT_EQ(::mkdir(older.c_str(), 0700), 0);
  std::ofstream(blocker) << "x";
  LineLog log(path.c_str(), clock, writer, file, kRotate);
  for (int i = 0; i < 50; ++i) log.Attempt(attempt);
  writer.Drain();
  const long longestLine = static_cast<long>(LineLog::kLineCapacity) + 32;
  const long stoppedAt = FileSize(path);
  EXPECT_GE(stoppedAt, kRotate);
  EXPECT_LT(stoppedAt, kRotate + longestLine);
  EXPECT_FALSE(log.Healthy());
  EXPECT_EQ(log.TakeOutcome(), FileOutcome::RotateFailed);
  EXPECT_EQ(log.TakeOutcome(), FileOutcome::Ok) << "said once";

  // The next session tries again, rotating first: the file does not grow.
  log.Resume();
  log.Event("session opened");
  writer.Drain();
  EXPECT_EQ(FileSize(path), stoppedAt);
  EXPECT_EQ(log.TakeOutcome(), FileOutcome::RotateFailed);

  // Once the way is clear the log rotates and goes on.
  std::remove(blocker.c_str());
  ::rmdir(older.c_str());
  log.Resume();
  log.Event("session opened");
  writer.Drain();
  EXPECT_EQ(FileSize(older), stoppedAt);
  const std::string fresh = Contents(path);
  EXPECT_EQ(fresh.size(), std::string("2026-12-18 09:05:07.042 session opened\n").size()) << fresh;
  EXPECT_EQ(fresh.substr(23), " session opened\n");
  EXPECT_EQ(log.TakeOutcome(), FileOutcome::Ok);
}

TEST_F(LineLogTest, APathTooLongIsRefusedNeverCut) {
  const std::string longPath = dir + "/" + std::string(LineLog::kPathCapacity, 'a');
  const std::string cut = longPath.substr(0, LineLog::kPathCapacity - 1);
  LineLog log(longPath.c_str(), clock, writer, file);
  EXPECT_TRUE(log.Refused());
  log.Event("lost");
  writer.Drain();
  EXPECT_EQ(FileSize(cut), -1);
  EXPECT_EQ(FileSize(longPath), -1);
  LineLog fits(path.c_str(), clock, writer, file);
  EXPECT_FALSE(fits.Refused());
}

TEST_F(LineLogTest, AFileThatCannotBeWrittenIsWrittenOnceItCan) {
  const std::string later = dir + "/later";
  const std::string laterPath = later + "/orb.log";
  {
    LineLog log(laterPath.c_str(), clock, writer, file);
    log.Event("lost");  // the folder does not exist yet
    writer.Drain();
    EXPECT_FALSE(log.Healthy());
    ASSERT_EQ(::mkdir(later.c_str(), 0700), 0);
    log.Event("written");
    EXPECT_EQ(log.TakeOutcome(), FileOutcome::OpenFailed);
  }
  // Each line is stamped as it is handed over: the lost one took .042.
  EXPECT_EQ(Contents(laterPath), "2026-12-18 09:05:07.043 written\n");
  std::remove(laterPath.c_str());
}

// A disk that fills in the middle of a line: what of it was written is cut
// back, so that the file ends in its last whole line, and the next line,
// once there is room, follows that one whole.
TEST(LineLogFileTest, AShortWriteIsCutBackToTheLastWholeLine) {
  FakeLogFile file;
  LineLogFile log("orb.log", file, kLineLogRotateBytes);
  LoggedLine line{kFirstLine, false, {}};
  auto write = [&](const char* text) {
    std::snprintf(line.text, sizeof line.text, "%s", text);
    log.Write(line);
  };
  write("first");
  file.appends = false;
  file.partBytes = 12;
  write("cut short");
  EXPECT_EQ(log.TakeOutcome(), FileOutcome::WriteFailed);
  file.appends = true;
  write("third");
  EXPECT_EQ(file.Content(),
            "2026-12-18 09:05:07.042 first\n"
            "2026-12-18 09:05:07.042 third\n");
}

TEST(RequestKindName, NamesEveryKindAndMarksOthers) {
  EXPECT_STREQ(RequestKindName(RequestKind::RemoteConnect), "RemoteConnect");
  EXPECT_STREQ(RequestKindName(RequestKind::WriteFilterSettings), "WriteFilterSettings");
  EXPECT_STREQ(RequestKindName(static_cast<RequestKind>(0)), "?");
  EXPECT_STREQ(RequestKindName(static_cast<RequestKind>(17)), "?");
}

}  // namespace
