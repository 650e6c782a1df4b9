// What the terminal tells its recorder: the session's start, each decoded
// measurement and power-status reply, and every tick with the session state;
// a failed record's note reaches the status bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/terminal_rig.h"
#include "link/frame_codec.h"
#include "link/measurement_replies.h"
#include "records/measurement_recorder.h"

namespace {

// Turns each call into one text line, so a single comparison of the log checks the values, the
// order and that nothing extra was reported.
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
    // Gives the note once: it is cleared before the return, so a later tick returns null unless
    // the test sets a new one.
    const char* give = note;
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

  // Address, function and a count of 36 data bytes; the rest is zero. The data starts at offset 3,
  // so offset 7 is the second four-byte float, expected back as p2, and 0x32 at offset 32 comes
  // back as 50 valve bits.
  std::uint8_t measurements[kMeasurementsReplyLength] = {0x01, 0x04, 36};
  EncodeFloat(5.5f, measurements + 7);
  measurements[32] = 0x32;
  const std::uint8_t power[kPowerStatusReplyLength] = {0x01, 0x02, 1, 0x01, 0, 0};

  rig.terminal.OnTimerTick();
  ASSERT_TRUE(rig.link.Open("COM1"));  // a session needs its link
  rig.signals.connect.Set();
  rig.terminal.HandleReply(RequestKind::RemoteConnect, nullptr, 0);
  rig.terminal.HandleReply(RequestKind::ReadMeasurements, measurements, sizeof measurements);
  rig.terminal.HandleReply(RequestKind::ReadMeasurements, measurements, 40);  // not decoded
  rig.terminal.HandleReply(RequestKind::ReadPowerStatus, power, sizeof power);
  rig.terminal.OnTimerTick();
  recorder.note = "record failed";
  // Ends the session as the tick sees it. The note set just before must still reach the status bar
  // on this closed tick.
  rig.signals.remConn.Reset();
  rig.terminal.OnTimerTick();

  // The 40-byte reply leaves no entry: only one measured line stands between the session and the
  // power status.
  const std::vector<std::string> expected = {
      "tick closed", "session", "measured p2=5.500000 valves=50", "power 1", "tick open",
      "tick closed"};
  EXPECT_EQ(recorder.log, expected);
  EXPECT_EQ(rig.controls.StatusText(), "record failed");
}

}  // namespace
