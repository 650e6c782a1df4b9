// The measurement and power-status replies through the terminal's reply
// handlers, as the poll thread hands them over: bytes in, controls, signals,
// shared bytes and tones out.
#include "panels/measurements_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "fakes/terminal_rig.h"
#include "link/frame_codec.h"
#include "link/measurement_replies.h"
#include "screen/control_indices.h"

namespace {

using Log = std::vector<std::string>;

// A ReadMeasurements reply; by default the simulator's start-up state with
// no failure, in mode 3 (PA).
struct Reply {
  float p1 = 12.0f, p2 = 5.5f, temperature = 15.0f, flow = 123.5f;
  std::uint16_t svrlCalculated = 50, svrlActual = 48;
  // A set bit n-1 stands for valve n, so 0x32 (bits 1, 4 and 5) reports valves 2, 5 and 6 as on.
  std::uint8_t stepPercent = 0, failure = 0, valves = 0x32;
  float battery = 12.6f;
  std::uint8_t mode = 3;

  // The buffer is filled with 0xA5 first, so each byte that is not assigned below holds noise
  // instead of a harmless zero. A handler that reads a wrong offset, or takes a neighbouring byte
  // along, then shows a wrong value in these tests.
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> b(kMeasurementsReplyLength, 0xA5);
    b[0] = 0x01;
    b[1] = 0x04;
    // The byte count of the data part: offsets 3 to 38 make 36 bytes, or 18 registers of two
    // bytes.
    b[2] = 36;
    EncodeFloat(p1, &b[3]);
    EncodeFloat(p2, &b[7]);
    EncodeFloat(temperature, &b[11]);
    EncodeFloat(flow, &b[15]);
    EncodeInt16(svrlCalculated, &b[19]);
    EncodeInt16(svrlActual, &b[21]);
    // This value, the failure code, the valves and the mode each sit in the second byte of their
    // register, while the first byte keeps 0xA5. Reading the whole register would turn a
    // percentage of 0 into 0xA500.
    b[24] = stepPercent;
    b[28] = failure;
    b[32] = valves;
    EncodeFloat(battery, &b[33]);
    b[38] = mode;
    return b;
  }
};

// Each test starts with an open session and an empty control log, so the log holds what the test
// itself causes and nothing from the start-up.
struct LiveViewTest : ::testing::Test {
  void SetUp() override {
    rig.StartUp();
    rig.OpenSession();
    rig.controls.ClearLog();
  }
  void Measure(const Reply& reply) {
    // The bytes are kept in a local so that the pointer handed on stays valid until HandReply
    // returns. The handler runs on the thread that calls Measure.
    const std::vector<std::uint8_t> bytes = reply.Bytes();
    rig.HandReply(RequestKind::ReadMeasurements, bytes.data(),
                  static_cast<std::uint32_t>(bytes.size()));
  }
  void Power(std::uint8_t input) {
    // The input byte is at offset 3, after address, function and byte count. The two checksum
    // bytes stay zero whatever the input is, so these tests depend on HandReply delivering a reply
    // without checking its checksum.
    const std::uint8_t bytes[kPowerStatusReplyLength] = {0x01, 0x02, 0x01, input, 0x00, 0x00};
    rig.HandReply(RequestKind::ReadPowerStatus, bytes, sizeof bytes);
  }
  std::string Message() { return rig.controls.Text(ctl::kMessageLine); }
  PanelShared& Shared() { return rig.terminal.PanelState(); }

  TerminalRig rig;
};

// The log is compared as a whole, so an extra, missing or reordered control change fails the test
// as much as a wrong text does.
TEST_F(LiveViewTest, AReplyShowsEveryValueInTheOrderOfItsStepsInOneCrossThreadCall) {
  Reply reply;
  reply.p1 = 3.5f;
  reply.p2 = -0.25f;
  reply.temperature = 12.34f;
  // A flow below zero is shown as "Error!" and not as a number, while the negative p2 above keeps
  // its sign and digits.
  reply.flow = -0.1f;
  // The two bytes differ on purpose: 0x012C shows as 300, but with its bytes swapped it would show
  // as 11265.
  reply.svrlCalculated = 0x012C;
  // The largest 16-bit value proves that the field is read as unsigned; a signed reading would
  // show -1.
  reply.svrlActual = 65535;
  reply.failure = 5;
  reply.valves = 0x05;
  reply.battery = 9.75f;
  reply.mode = 3;
  const int callsBefore = rig.controls.CrossThreadCalls();  // the session's opening
  // The reply is handled on a second thread so that the control changes really cross threads, as
  // they do when the poll thread delivers a reply. The join puts all of the handler's work before
  // the checks.
  std::thread poll([&] { Measure(reply); });
  poll.join();

  const Log expected = {
      "text 22 03.50",     "text 23 -0.25",    "text 24 + 12.3",    "text 25 Error!",
      "text 72 300",       "text 73 65535",    "text 65 Отказ: 5",  "text 66 ",
      "text 50 1",         "text 51 2",        "text 52 3",         "text 53 4",
      "text 54 5",         "text 55 6",        "text 56 7",         "text 57 8",
      "text 113 09.75",    "pushed 60 off",    "pushed 61 off",     "pushed 62 on",
      "pushed 63 off",     "pushed 64 off",    "text 65 Конт. P",   "enable 44..44 on",
      "enable 46..46 on",  "enable 48..48 on", "enable 50..57 off", "enable 60..64 on",
      "enable 58..59 off",
  };
  // Control 65 appears twice: the failure text is written first and the mode text later in the
  // same step, so the operator ends up seeing the mode. Swapping the two steps would leave the
  // failure text standing.
  EXPECT_EQ(rig.controls.Log(), expected);
  EXPECT_EQ(Shared().valveStateBits.load(), 0x05);
  EXPECT_TRUE(rig.signals.errF.IsSet());
  EXPECT_EQ(rig.tone.Tones(), (std::vector<std::pair<unsigned, unsigned>>{{1500, 500}}));
  // Made one by one, these control changes would each be a wait of the poll
  // thread for the interface thread; as one step the reply costs one.
  EXPECT_EQ(rig.controls.CrossThreadCalls() - callsBefore, 1);
  std::printf("ReadMeasurements reply: %zu control changes, %d cross-thread call\n",
              rig.controls.Log().size(), rig.controls.CrossThreadCalls() - callsBefore);

  rig.controls.ClearLog();
  std::thread power([&] { Power(1); });
  power.join();
  EXPECT_EQ(rig.controls.Log(), (Log{"text 67 "}));
  // The count still runs from before the first reply, so 2 means one call for each of the two
  // replies.
  EXPECT_EQ(rig.controls.CrossThreadCalls() - callsBefore, 2);
}

// Code 0 clears the blink phase, 1 to 26 toggle it and sound one tone, and 27 and above leave it
// as it was in silence. The text is written for each non-zero code tried, so 27 still shows
// although it neither blinks nor sounds.
TEST_F(LiveViewTest, FailureCodesWriteTheirTextBlinkAndSoundOnlyFrom1To26) {
  const struct {
    std::uint8_t code;
    bool phaseBefore;
    bool phaseAfter;
    int tones;
    const char* message;  // while the mode display is held back (mode 7)
  } cases[] = {
      {0, true, false, 0, "---------------------------"},
      {0, false, false, 0, "---------------------------"},
      {1, false, true, 1, "Отказ: 1"},
      {5, true, false, 1, "Отказ: 5"},
      {26, false, true, 1, "Отказ: 26"},
      {27, false, false, 0, "Отказ: 27"},
      {200, true, true, 0, "Отказ: 200"},
      {255, false, false, 0, "Отказ: 255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    // Each case gets its own rig, because the blink phase, the tone count and the message line
    // would otherwise carry over from the case before.
    TerminalRig fresh;
    fresh.StartUp();
    fresh.OpenSession();
    if (c.phaseBefore) fresh.signals.errF.Set();
    Reply reply;
    reply.failure = c.code;
    // Mode 7 writes no mode text, so what the failure step left on the message line can still be
    // read afterwards. For code 0 that is the dashes which stood there before the reply.
    reply.mode = 7;
    const std::vector<std::uint8_t> bytes = reply.Bytes();
    fresh.HandReply(RequestKind::ReadMeasurements, bytes.data(),
                    static_cast<std::uint32_t>(bytes.size()));
    EXPECT_EQ(fresh.signals.errF.IsSet(), c.phaseAfter);
    EXPECT_EQ(fresh.tone.Count(), c.tones);
    EXPECT_EQ(fresh.controls.Text(ctl::kMessageLine), c.message);
  }
}

TEST_F(LiveViewTest, TheModeTextReplacesTheFailureTextUnlessTheModeIsHeldBack) {
  Reply reply;
  reply.failure = 5;
  Measure(reply);
  EXPECT_EQ(Message(), "Конт. P");
  // With a mode that has no text of its own, nothing overwrites the line after the failure step.
  reply.mode = 7;
  Measure(reply);
  EXPECT_EQ(Message(), "Отказ: 5");
  reply.failure = 0;
  Measure(reply);
  EXPECT_EQ(Message(), "Отказ: 5") << "no failure and no mode shown: the line keeps its text";
  reply.mode = 1;
  // Mode 1 would normally write its text over the failure. The pending mode change suppresses
  // that, so code 9 stays visible.
  rig.signals.regimeCh.Set();
  reply.failure = 9;
  Measure(reply);
  EXPECT_EQ(Message(), "Отказ: 9") << "a pending mode change holds the mode display back";
}

TEST_F(LiveViewTest, BlinkPhasesToggleWithEveryReplyAndClearOnZero) {
  Reply failing;
  failing.failure = 5;
  std::vector<bool> errF;
  for (int i = 0; i < 5; ++i) {
    Measure(failing);
    errF.push_back(rig.signals.errF.IsSet());
  }
  // The phase starts clear, so the first failing reply sets it and each further one inverts it;
  // after five replies it is set.
  EXPECT_EQ(errF, (std::vector<bool>{true, false, true, false, true}));
  EXPECT_EQ(rig.tone.Count(), 5);
  failing.failure = 30;  // freezes the phase
  Measure(failing);
  Measure(failing);
  EXPECT_TRUE(rig.signals.errF.IsSet());
  // Zero forces the phase to clear instead of toggling it. The tone count stays at 5, since
  // neither code 30 nor code 0 sounds.
  failing.failure = 0;
  Measure(failing);
  EXPECT_FALSE(rig.signals.errF.IsSet());
  EXPECT_EQ(rig.tone.Count(), 5);

  // The whole input byte counts, not only bit 0.
  std::vector<bool> batF;
  // Five times 1 gives on, off, on, off, on. The 0 then clears the phase, so the first 0x80 turns
  // it on again and the second turns it off; the last 0 finds it clear already and leaves it so.
  for (std::uint8_t input : {1, 1, 1, 1, 1, 0, 0x80, 0x80, 0}) {
    Power(input);
    batF.push_back(rig.signals.batF.IsSet());
  }
  EXPECT_EQ(batF, (std::vector<bool>{true, false, true, false, true, false, true, false, false}));
}

TEST_F(LiveViewTest, TheValveByteIsTakenOnlyWhileNoValveCommandIsPending) {
  Reply reply;
  reply.valves = 0x05;
  Measure(reply);
  EXPECT_EQ(Shared().valveStateBits.load(), 0x05);

  // A valve command: ValveChEvent set and the age at 0, as the click does.
  rig.signals.valveCh.Set();
  // The reply measured above has already advanced the count, which runs without a command too.
  // Without this reset the command would end before its eleventh reply.
  Shared().valveCommandAge.store(0);
  reply.valves = 0xF0;
  for (int replies = 1; replies <= 10; ++replies) {
    rig.controls.ClearLog();
    Measure(reply);
    SCOPED_TRACE(replies);
    EXPECT_TRUE(rig.signals.valveCh.IsSet());
    EXPECT_EQ(Shared().valveStateBits.load(), 0x05) << "the state from before the command";
    EXPECT_EQ(static_cast<int>(Shared().valveCommandAge.load()), replies);
    // The labels of the valves are controls 50 to 57, and no other text a reply writes goes to a
    // control starting with 5, so the prefix "text 5" at position 0 catches exactly them.
    for (const std::string& entry : rig.controls.Log()) {
      EXPECT_NE(entry.rfind("text 5", 0), 0u) << "valve labels left alone: " << entry;
    }
  }
  // The byte is tested against the pending signal before the count ends the command, which is why
  // this reply still leaves the old state in place and the new one waits for the next reply.
  Measure(reply);  // the eleventh ends the command but does not take the byte
  EXPECT_FALSE(rig.signals.valveCh.IsSet());
  EXPECT_EQ(Shared().valveCommandAge.load(), 0);
  EXPECT_EQ(Shared().valveStateBits.load(), 0x05);
  Measure(reply);  // the twelfth takes it
  EXPECT_EQ(Shared().valveStateBits.load(), 0xF0);

  // Without a command the count still runs, back to 0 at eleven.
  EXPECT_EQ(Shared().valveCommandAge.load(), 1);
  // The twelfth reply brought the count to 1, so nine more make 10, and the one after that wraps
  // it to 0 instead of reaching 11.
  for (int i = 0; i < 9; ++i) Measure(reply);
  EXPECT_EQ(Shared().valveCommandAge.load(), 10);
  Measure(reply);
  EXPECT_EQ(Shared().valveCommandAge.load(), 0);
}

// Enabled state of 44..64 after each mode code: '1' enabled, '0' disabled,
// '.' as it was before the reply.
TEST_F(LiveViewTest, EachModeCodePushesItsButtonWritesItsTextAndOffersItsControls) {
  const struct {
    std::uint8_t mode;
    std::uint8_t percent;
    int pushed;  // -1: the buttons keep their look
    const char* message;
    // The character at position i belongs to control 44 + i. In the row of mode 1, positions 6 to
    // 13 enable the valve labels 50 to 57, positions 14 and 15 disable 58 and 59, and the dots at
    // 1, 3 and 5 leave 45, 47 and 49 alone.
    const char* enabled;  // 44..64
    bool refChangesReset;
  } cases[] = {
      //                             44  48 50     57 58 60  64
      {0, 0, 64, "РУ. апп.", "000000000000000000000", true},
      {1, 0, 64, "Руч. упр.", "1.1.1.111111110011111", false},
      {2, 35, 63, "ШУ (35 %)", "1.1.1.000000001111111", false},
      {3, 0, 62, "Конт. P", "1.1.1.000000000011111", false},
      {4, 0, 61, "Конт. Q", "1.1.1.000000000011111", false},
      {5, 0, 60, "Огр. Q", "1.1.1.000000000011111", false},
      {6, 0, -1, "---------------------------", ".....................", false},
      {7, 0, -1, "---------------------------", ".....................", false},
      {255, 0, -1, "---------------------------", ".....................", false},
  };
  for (const auto& c : cases) {
    // Both starting states are needed to tell "left alone" from "set": a control marked '.' must
    // come out enabled in one run and disabled in the other.
    for (const bool enabledBefore : {false, true}) {
      SCOPED_TRACE(std::to_string(c.mode) + (enabledBefore ? " from enabled" : " from disabled"));
      TerminalRig fresh;
      fresh.StartUp();
      fresh.OpenSession();
      fresh.controls.EnableRange(ctl::kPaChangeButton, ctl::kLastModeButton, enabledBefore);
      // One button is pushed beforehand, so that a mode which keeps the look of the buttons can be
      // told from one that releases them all.
      fresh.controls.SetPushed(ctl::kQaModeButton, true);
      // Pending setpoint changes do not hold the mode display back; only a pending mode change
      // does. They are set here to show that mode 0 clears them and the other codes do not.
      fresh.signals.paRefCh.Set();
      fresh.signals.qaRefCh.Set();
      fresh.signals.qmRefCh.Set();
      fresh.controls.EnableRange(ctl::kFirstSetpointField, ctl::kLastSetpointField, true);
      Reply reply;
      reply.mode = c.mode;
      reply.stepPercent = c.percent;
      const std::vector<std::uint8_t> bytes = reply.Bytes();
      fresh.HandReply(RequestKind::ReadMeasurements, bytes.data(),
                      static_cast<std::uint32_t>(bytes.size()));

      for (int button = ctl::kFirstModeButton; button <= ctl::kLastModeButton; ++button) {
        const bool pushed = c.pushed < 0 ? button == ctl::kQaModeButton : button == c.pushed;
        EXPECT_EQ(fresh.controls.Pushed(button), pushed) << button;
      }
      EXPECT_EQ(fresh.controls.Text(ctl::kMessageLine), c.message);
      for (int control = ctl::kPaChangeButton; control <= ctl::kLastModeButton; ++control) {
        const char want = c.enabled[control - ctl::kPaChangeButton];
        const bool enabled = want == '.' ? enabledBefore : want == '1';
        EXPECT_EQ(fresh.controls.Enabled(control), enabled) << control;
      }
      // Mode 0 ends the edits as if they had been sent; other modes leave the fields.
      for (int field = ctl::kFirstSetpointField; field <= ctl::kLastSetpointField; ++field) {
        EXPECT_EQ(fresh.controls.Enabled(field), !c.refChangesReset) << field;
      }
      EXPECT_EQ(fresh.signals.paRefCh.IsSet(), !c.refChangesReset);
      EXPECT_EQ(fresh.signals.qaRefCh.IsSet(), !c.refChangesReset);
      EXPECT_EQ(fresh.signals.qmRefCh.IsSet(), !c.refChangesReset);
    }
  }
}

TEST_F(LiveViewTest, APendingModeChangeHoldsBackTheWholeModeDisplay) {
  Reply reply;
  reply.mode = 1;
  Measure(reply);
  rig.signals.regimeCh.Set();
  rig.controls.SetPushed(ctl::kQmModeButton, true);  // the operator's choice
  // Cleared after the operator's choice, because SetPushed writes to the log as well and would be
  // mistaken for the handler's work by the search below.
  rig.controls.ClearLog();
  reply.mode = 2;
  Measure(reply);
  for (const std::string& entry : rig.controls.Log()) {
    EXPECT_EQ(entry.find("pushed"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("enable"), std::string::npos) << entry;
    // This is the text mode 2 would have produced with the default percentage of 0. The line keeps
    // the text of mode 1 from the first reply.
    EXPECT_NE(entry, "text 65 ШУ (0 %)");
  }
  EXPECT_TRUE(rig.controls.Pushed(ctl::kQmModeButton));
  EXPECT_EQ(Message(), "Руч. упр.");
}

TEST_F(LiveViewTest, ExtremeFloatsAreShownWholeAndTheHandlerGoesOn) {
  using Limits = std::numeric_limits<float>;
  Reply reply;
  reply.p1 = Limits::max();
  reply.p2 = Limits::quiet_NaN();
  reply.temperature = -Limits::infinity();
  reply.flow = Limits::infinity();
  reply.battery = -Limits::max();
  reply.mode = 2;
  reply.stepPercent = 255;
  Measure(reply);
  // The largest float has 39 digits before the point, so this text takes 42 characters, and the
  // negative one for the battery 43. A text buffer sized for ordinary readings would not hold
  // them.
  EXPECT_EQ(rig.controls.Text(ctl::kP1Display), "340282346638528859811704183484516925440.00");
  // Values that are not finite are padded with spaces up to the field width, not with the zeros an
  // ordinary reading gets.
  EXPECT_EQ(rig.controls.Text(ctl::kP2Display), "  nan");
  EXPECT_EQ(rig.controls.Text(ctl::kTemperatureDisplay), "-inf");
  EXPECT_EQ(rig.controls.Text(ctl::kFlowDisplay), "   inf");
  EXPECT_EQ(rig.controls.Text(ctl::kBatteryDisplay), "-340282346638528859811704183484516925440.00");
  // The mode text is the last text a reply writes, so finding it here shows that none of the
  // values before it stopped the handler.
  EXPECT_EQ(Message(), "ШУ (255 %)");
}

TEST_F(LiveViewTest, RepliesOfAnotherLengthChangeNothing) {
  const std::vector<std::uint8_t> bytes = Reply{}.Bytes();
  // The header and the byte count of 36 are correct; only the length handed over is wrong. Three
  // header bytes, 36 data bytes and a two-byte checksum make 41, so 40 is one short.
  rig.HandReply(RequestKind::ReadMeasurements, bytes.data(), 40);
  // The input byte is 1, which would set batF if the reply were accepted in spite of its missing
  // last byte.
  const std::uint8_t power[5] = {1, 2, 1, 1, 0};
  rig.HandReply(RequestKind::ReadPowerStatus, power, sizeof power);
  EXPECT_TRUE(rig.controls.Log().empty());
  EXPECT_FALSE(rig.signals.batF.IsSet());
}

}  // namespace
