// What the terminal tells its recorder: the session's start, each decoded
// measurement and power-status reply, and every tick with the session state;
// a failed record's note reaches the status bar, and so does a line log that
// stopped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fakes/fake_files.h"
#include "fakes/terminal_rig.h"
#include "link/frame_codec.h"
#include "link/measurement_replies.h"
#include "posix/clock_posix.h"
#include "records/line_log.h"
#include "records/measurement_recorder.h"
#include "records/record_writer.h"
#include "screen/texts.h"

namespace {

// Turns each call into one line of text, so a single comparison checks the calls, their values and
// their order.
class RecordingRecorder final : public MeasurementRecorder {
 public:
  void SessionOpened() override { log.push_back("session"); }
  void Measured(const Measurements& values) override {
    log.push_back("measured p2=" + std::to_string(values.p2) +
                  " valves=" + std::to_string(values.valveBits));
  }
  void PowerStatusRead(std::uint8_t input) override {
    log.push_back("power " + std::to_string(input));
  }
  const char* Tick(bool sessionOpen) override {
    log.push_back(sessionOpen ? "tick open" : "tick closed");
    const char* give = note;
    // Gives a note once: it is cleared before it is returned, and the next tick answers null until
    // the test sets another.
    note = nullptr;
    return give;
  }
  std::vector<std::string> log;
  const char* note = nullptr;
};

TEST(RecorderHooks, TheTerminalReportsSessionsRepliesAndTicks) {
  TerminalRig rig;
  rig.StartUp();
  RecordingRecorder recorder;
  rig.terminal.SetRecorder(recorder);

  // Builds a reply whose two checked values are known: 5.5 encoded at offset 7 comes back as p2,
  // and 0x32 at offset 32 comes back as valve bits 50. The float prints as 5.500000 because
  // std::to_string writes six decimals.
  std::uint8_t measurements[kMeasurementsReplyLength] = {0x01, 0x04, 36};
  EncodeFloat(5.5f, measurements + 7);
  measurements[32] = 0x32;
  const std::uint8_t power[kPowerStatusReplyLength] = {0x01, 0x02, 1, 0x01, 0, 0};

  // A tick before any session, which must reach the recorder as "tick closed".
  rig.terminal.OnTimerTick();
  ASSERT_EQ(rig.link.Open("COM1"), DeviceOutcome::Ok);  // a session needs its link
  rig.signals.connect.Set();
  rig.HandReply(RequestKind::RemoteConnect, nullptr, 0);
  rig.HandReply(RequestKind::ReadMeasurements, measurements, sizeof measurements);
  // The same bytes with a length of 40, which is not the full reply. It must leave no second
  // "measured" entry in the list below.
  rig.HandReply(RequestKind::ReadMeasurements, measurements, 40);  // not decoded
  rig.HandReply(RequestKind::ReadPowerStatus, power, sizeof power);
  rig.terminal.OnTimerTick();
  recorder.note = "record failed";
  // Ends the session by its signal alone, so the last tick reports "tick closed" and still carries
  // the note to the status bar.
  rig.signals.remConn.Reset();
  rig.terminal.OnTimerTick();

  const std::vector<std::string> expected = {
      "tick closed", "session",   "measured p2=5.500000 valves=50",
      "power 1",     "tick open", "tick closed"};
  EXPECT_EQ(recorder.log, expected);
  EXPECT_EQ(rig.controls.StatusText(), "record failed");
}

TEST(RecorderHooks, AStoppedLineLogSaysSoOnceAndTheNextSessionTriesAgain) {
  char pattern[] = "/tmp/orb-terminal-log-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern, path = dir + "/line.log", older = path + ".1";
  // A directory stands where the rotated file should go, and the file inside keeps it from being
  // removed or replaced by a rename.
  ASSERT_EQ(::mkdir(older.c_str(), 0700), 0);
  std::ofstream(older + "/keep") << "x";  // the older file cannot be replaced
  PosixClock clock;
  StdRecordFile recordFile;
  RecordWriter writer(recordFile);
  ASSERT_TRUE(writer.Start(dir));
  StdLogFile file;
  LineLog log(path.c_str(), clock, writer, file, 1);  // every line reaches the bound
  TerminalRig rig;
  rig.StartUp();
  rig.terminal.SetLineLog(&log);
  ASSERT_EQ(rig.link.Open("COM1"), DeviceOutcome::Ok);
  rig.signals.connect.Set();
  // Hands on the reply with the link's present generation and the queue's present session number,
  // so that it counts as an answer of the live session. It confirms no pending change.
  auto openSession = [&] {
    HandOnReply(rig.terminal, RequestKind::RemoteConnect, nullptr, 0,
                {rig.link.Generation(), rig.queue.session.Current(), kNoChange});
  };

  openSession();  // "session opened", then the rotation fails
  // The tick reports only what the writer has already found out, so the queue must be emptied
  // first. Otherwise the check would race with the failing rotation.
  writer.Drain();
  rig.terminal.OnTimerTick();
  EXPECT_EQ(rig.controls.StatusText(), texts::kLineLogStopped);
  // With the text wiped, a second report would show up at the next tick.
  rig.controls.SetStatusText("");
  rig.terminal.OnTimerTick();
  EXPECT_EQ(rig.controls.StatusText(), "") << "said once";
  openSession();
  writer.Drain();
  rig.terminal.OnTimerTick();
  EXPECT_EQ(rig.controls.StatusText(), texts::kLineLogStopped) << "tried again, failed again";

  // Release first and drain after, so that anything the closing link still logs is written before
  // the files are deleted.
  rig.link.Release();
  writer.Drain();
  // The file goes before its directory, because rmdir takes only an empty one.
  std::remove((older + "/keep").c_str());
  ::rmdir(older.c_str());
  std::remove(path.c_str());
  std::remove(older.c_str());
  ::rmdir(dir.c_str());
}

// Each way the line log's file fails reaches the status bar once, from the
// attempts the poll thread hands it.
TEST(RecorderHooks, EachFailedStepOfTheLineLogReachesTheStatusBarOnce) {
  enum class Fault { Open, Write, Rotate };
  struct Case {
    Fault fault;
    const char* status;
  };
  const Case cases[] = {
      {Fault::Open, texts::kLineLogOpenFailed},
      {Fault::Write, texts::kLineLogWriteFailed},
      {Fault::Rotate, texts::kLineLogStopped},
  };
  const std::uint8_t frame[] = {0x01, 0x04, 0x00, 0x13, 0x00, 0x12, 0x81, 0xC2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    PosixClock clock;
    StdRecordFile recordFile;
    RecordWriter writer(recordFile);
    FakeLogFile file;
    // Exactly one of the three flags is false in each case, so the status can come from that step
    // alone.
    file.opens = c.fault != Fault::Open;
    file.appends = c.fault != Fault::Write;
    file.replaces = c.fault != Fault::Rotate;
    // A bound of 1 makes any line call for a rotation. The other cases keep the normal bound,
    // which three short lines do not reach.
    LineLog log("line.log", clock, writer, file,
                c.fault == Fault::Rotate ? 1 : LineLog::kRotateBytes);
    TerminalRig rig;
    rig.StartUp();
    rig.terminal.SetLineLog(&log);
    // The folder does not exist, yet the start must succeed: this test needs the writer for the
    // line log's work, not for records.
    ASSERT_TRUE(writer.Start("/nonexistent/orb-records"));
    // Three attempts against a failing file must still give one message.
    for (int i = 0; i < 3; ++i) {
      rig.terminal.AttemptEnded(
          {RequestKind::ReadMeasurements, AttemptOutcome::Short, frame, sizeof frame, nullptr, 0});
    }
    writer.Drain();
    rig.terminal.OnTimerTick();
    EXPECT_EQ(rig.controls.StatusText(), c.status);
    rig.controls.SetStatusText("");
    rig.terminal.OnTimerTick();
    EXPECT_EQ(rig.controls.StatusText(), "") << "said once";
    // The log and its file are declared after the writer and so are destroyed before it. Stopping
    // the writer here ends its use of them first.
    writer.Stop();
  }
}

}  // namespace
