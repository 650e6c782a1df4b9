// The alarm list through the real terminal: the failure replies' tone before
// and after the operator's acknowledgement, and the alarms of the link and
// the session as the terminal meets their conditions.
#include <gtest/gtest.h>

#include <thread>

#include "alarms/alarm_list.h"
#include "fakes/fake_files.h"
#include "fakes/terminal_rig.h"
#include "fakes/virtual_clock.h"
#include "link/measurement_replies.h"
#include "records/line_log.h"
#include "records/record_writer.h"
#include "screen/control_indices.h"

namespace {

using K = RequestKind;

// A record that fails once when the test says so.
class FailingRecorder final : public MeasurementRecorder {
 public:
  void SessionOpened() override {}
  void Measured(const Measurements&) override {}
  void PowerStatusRead(std::uint8_t) override {}
  // Hands over the note and clears it in the same call, so one assignment to note reports one
  // failure and the next tick gets null again.
  const char* Tick(bool) override {
    const char* text = note;
    note = nullptr;
    return text;
  }
  const char* note = nullptr;
};

// Everything a test needs around the real terminal: the recorder, the fake clock, the alarm list
// and the row count. Tests call the terminal directly for the interface thread's part and go
// through OnPollThread for the poll thread's.
struct AlarmRig {
  AlarmRig() {
    rig.terminal.SetRecorder(recorder);
    rig.StartUp();
    rig.terminal.Address().Set("01");
    // The callback reads rowsWritten through this at each call, so a test can raise the count
    // midway; the rig must therefore stay where it was built.
    rig.terminal.SetAlarms(alarms, clock, [this] { return rowsWritten; });
  }
  // Joins before returning, so the step really runs on another thread, yet the test can read the
  // alarms and the tone count afterwards without a race.
  void OnPollThread(const std::function<void()>& step) {
    std::thread poll(step);
    poll.join();
  }
  void OpenSession() {
    rig.terminal.OnButtonClicked(ctl::kConnectButton);
    rig.controls.SelectListEntry(ctl::kDeviceList, 0);
    rig.terminal.OnDeviceListChanged();
    rig.terminal.OnButtonClicked(ctl::kOkButton);
    // The reply to the connect request is what opens the session; pressing OK alone leaves it
    // unanswered, as the next-but-one test relies on.
    OnPollThread([&] { rig.HandReply(K::RemoteConnect, nullptr, 0); });
    rig.TakeQueuedKinds();
  }
  // The tones one measurement reply with `failure` sounded.
  int TonesOf(std::uint8_t failure) {
    // Bytes not set here or below stay zero, so replies differ only in the failure code.
    std::uint8_t reply[kMeasurementsReplyLength] = {0x01, 0x04, 36};
    reply[28] = failure;
    reply[38] = 3;
    // Only the difference counts, so tones from earlier replies don't matter.
    const int before = rig.tone.Count();
    OnPollThread([&] { rig.HandReply(K::ReadMeasurements, reply, sizeof reply); });
    return rig.tone.Count() - before;
  }
  // True if one row fits; it doesn't rule out another row of the same kind in a different state.
  bool Has(AlarmKind kind, AlarmState state) {
    for (const Alarm& alarm : alarms.Ordered()) {
      if (alarm.kind == kind && alarm.State() == state) return true;
    }
    return false;
  }

  FailingRecorder recorder;
  TerminalRig rig;
  VirtualClock clock{WallTime{1797627598000, 180}, 1000};
  AlarmList alarms;
  std::uint64_t rowsWritten = 0;
};

TEST(TerminalAlarms, TheToneSoundsPerReplyUntilAcknowledgedAndAgainForANewCode) {
  AlarmRig a;
  a.OpenSession();
  struct Step {
    std::uint8_t failure;
    bool acknowledgeFirst;
    int tones;
  };
  // The steps share one list, so their order matters. Code 5 sounds twice, is acknowledged before
  // the fourth reply and stays silent; 7 sounds as a new code, and again after 0 has ended it; 30
  // is an alarm without a tone.
  const Step steps[] = {
      {0, false, 0}, {5, false, 1}, {5, false, 1}, {5, true, 0},  {5, false, 0},
      {7, false, 1}, {7, true, 0},  {0, false, 0}, {7, false, 1}, {30, false, 0},
  };
  for (const Step& step : steps) {
    if (step.acknowledgeFirst) a.alarms.AcknowledgeAll(a.clock.Now(), "ivanov");
    EXPECT_EQ(a.TonesOf(step.failure), step.tones) << "code " << int(step.failure);
  }
}

TEST(TerminalAlarms, TheLinkTheSessionAndTheRecordRaiseAndEndTheirAlarms) {
  AlarmRig a;
  a.rig.terminal.OnButtonClicked(ctl::kConnectButton);
  a.rig.controls.SelectListEntry(ctl::kDeviceList, 0);
  a.rig.terminal.OnDeviceListChanged();
  a.rig.terminal.OnButtonClicked(ctl::kOkButton);
  // No reply was handed over, so the failed connect raises the alarm; the late reply below ends
  // it, but it stays listed because nobody acknowledged it.
  a.OnPollThread([&] { a.rig.terminal.RemoteConnectFailed(); });
  EXPECT_TRUE(a.Has(AlarmKind::NoReply, AlarmState::ActiveUnacknowledged));
  a.OnPollThread([&] { a.rig.HandReply(K::RemoteConnect, nullptr, 0); });
  EXPECT_TRUE(a.Has(AlarmKind::NoReply, AlarmState::GoneUnacknowledged));

  a.OnPollThread([&] { a.rig.terminal.LinkFailedOn(a.rig.link.Generation()); });
  EXPECT_TRUE(a.Has(AlarmKind::LinkLost, AlarmState::ActiveUnacknowledged));
  a.rig.terminal.OnTimerTick();  // no session any more: the failure would be unknown
  a.OpenSession();
  EXPECT_TRUE(a.Has(AlarmKind::LinkLost, AlarmState::GoneUnacknowledged));

  // The record stops; it goes only once a row is written whole again.
  a.recorder.note = "record failed";
  a.rig.terminal.OnTimerTick();
  EXPECT_TRUE(a.Has(AlarmKind::LogStopped, AlarmState::ActiveUnacknowledged));
  // The recorder reports nothing this time and rowsWritten is still 0: a quiet tick alone must not
  // end the alarm.
  a.rig.terminal.OnTimerTick();
  EXPECT_TRUE(a.Has(AlarmKind::LogStopped, AlarmState::ActiveUnacknowledged));
  a.rowsWritten = 1;
  a.rig.terminal.OnTimerTick();
  EXPECT_TRUE(a.Has(AlarmKind::LogStopped, AlarmState::GoneUnacknowledged));
}

TEST(TerminalAlarms, ALineLogThatStopsWritingIsAnAlarmUntilItWritesAgain) {
  AlarmRig a;
  FailingFile recordFile(1000);  // no record is written here
  RecordWriter writer(recordFile);
  VirtualClock logClock{WallTime{1797627598000, 180}, 1};
  FakeLogFile logFile;
  LineLog log("orb.log", logClock, writer, logFile);
  a.rig.terminal.SetLineLog(&log);
  ASSERT_TRUE(writer.Start("unused-folder"));
  logFile.appends = false;
  log.Event("a line the disk refuses");
  // Drained before the tick, so that the refused append has already happened when the terminal
  // looks at the log.
  writer.Drain();
  a.rig.terminal.OnTimerTick();
  EXPECT_TRUE(a.Has(AlarmKind::LogStopped, AlarmState::ActiveUnacknowledged));
  logFile.appends = true;
  log.Event("a line written");
  writer.Drain();
  a.rig.terminal.OnTimerTick();
  EXPECT_TRUE(a.Has(AlarmKind::LogStopped, AlarmState::GoneUnacknowledged));
  // The log and the writer are locals declared after the rig and are destroyed before it, so the
  // terminal has to let go of the log first.
  a.rig.terminal.SetLineLog(nullptr);
  writer.Stop();
}

}  // namespace
