// The controls that leave out the text sets which cannot change the screen:
// alone over the fake controls with looks a test decides, and under a whole
// terminal whose replies repeat, blink and change.
#include "screen/changed_only_controls.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/terminal_looks.h"
#include "fakes/terminal_rig.h"
#include "link/frame_codec.h"
#include "link/measurement_replies.h"
#include "screen/control_indices.h"
#include "screen/texts.h"

namespace {

using Log = std::vector<std::string>;

class TestLooks final : public ControlLooks {
 public:
  std::uint64_t LookNow(int control) const override {
    auto it = looks.find(control);
    return it == looks.end() ? 0 : it->second;
  }
  std::map<int, std::uint64_t> looks;
};

constexpr int kStatic = ctl::kP1Display;
constexpr int kField = ctl::kPaUpperField;
constexpr int kButton = ctl::kFilterButton;
constexpr int kList = ctl::kDeviceList;

struct ChangedOnlyTest : ::testing::Test {
  // The shell's paint of the control in the look it has now.
  void Paint(int control, bool whole = true) {
    shown.Painted(control, looks.LookNow(control), whole);
  }
  // Sets `text`: whether the set got through. The control paints after it.
  bool Passes(int control, const char* text) {
    fake.ClearLog();
    shown.SetText(control, text);
    Paint(control);
    return !fake.Log().empty();
  }

  FakeControls fake;
  TestLooks looks;
  ChangedOnlyControls shown{fake, looks};
};

TEST_F(ChangedOnlyTest, TheSameTextInTheSameLookIsLeftOutAnythingElsePasses) {
  shown.SetText(kStatic, "12.00");
  shown.SetText(kStatic, "12.00");  // not painted yet: its colours are not known
  Paint(kStatic);
  shown.SetText(kStatic, "12.00");  // left out
  shown.SetText(kStatic, "12.01");
  Paint(kStatic);
  looks.looks[kStatic] = 7;  // the rules give other colours now
  shown.SetText(kStatic, "12.01");
  shown.SetText(kStatic, "12.01");  // still painted in the old colours: passes
  Paint(kStatic, false);            // a partial paint leaves old colours beside new
  shown.SetText(kStatic, "12.01");
  Paint(kStatic);
  shown.SetText(kStatic, "12.01");  // left out
  EXPECT_EQ(fake.Log(), (Log{"text 22 12.00", "text 22 12.00", "text 22 12.01", "text 22 12.01",
                             "text 22 12.01", "text 22 12.01"}));
  EXPECT_EQ(fake.Text(kStatic), "12.01");
}

TEST_F(ChangedOnlyTest, AHiddenControlTakesATextOnceAndIsSetAgainOnceShown) {
  shown.ShowRange(kStatic, kStatic, false);
  fake.ClearLog();
  shown.SetText(kStatic, "12.60");
  shown.SetText(kStatic, "12.60");  // hidden: nothing paints, nothing to leave unpainted
  shown.ShowRange(kStatic, kStatic, true);
  shown.SetText(kStatic, "12.60");  // not painted since it was shown
  Paint(kStatic);
  shown.SetText(kStatic, "12.60");
  EXPECT_EQ(fake.Log(), (Log{"text 22 12.60", "show 22..22 on", "text 22 12.60"}));
}

TEST_F(ChangedOnlyTest, WhatTheOperatorCanChangeIsAlwaysSet) {
  EXPECT_TRUE(Passes(kButton, texts::kFilterSwitchOn));
  EXPECT_FALSE(Passes(kButton, texts::kFilterSwitchOn));
  EXPECT_TRUE(Passes(kList, "COM1"));
  EXPECT_TRUE(Passes(kList, "COM1"));
  // An entry field takes typing while enabled, and it starts so.
  EXPECT_TRUE(Passes(kField, "01.00"));
  EXPECT_TRUE(Passes(kField, "01.00"));
  shown.EnableRange(ctl::kFirstSetpointField, ctl::kLastSetpointField, false);
  EXPECT_TRUE(Passes(kField, "01.00"));  // the first set since it was disabled
  EXPECT_FALSE(Passes(kField, "01.00"));
  shown.PlaceCaretAtEnd(kField);
  EXPECT_TRUE(Passes(kField, "01.00"));  // the caret moved since
  shown.SetFocus(kField);
  EXPECT_TRUE(Passes(kField, "01.00"));
  EXPECT_FALSE(Passes(kField, "01.00"));
  shown.EnableRange(kField, kField, true);
  fake.Type(kField, "7");
  shown.EnableRange(kField, kField, false);
  EXPECT_TRUE(Passes(kField, "01.00"));
  EXPECT_EQ(fake.Text(kField), "01.00");
}

TEST_F(ChangedOnlyTest, AFieldRemembersTheTextItsCheckPutIn) {
  // The platform's check of a field's new text puts a text of its own back.
  fake.SetFieldUpdateHandler([this](int control) {
    if (fake.Text(control) == "typed") shown.SetText(control, "checked");
  });
  shown.EnableRange(kField, kField, false);
  shown.SetText(kField, "typed");
  Paint(kField);
  fake.ClearLog();
  shown.SetText(kField, "checked");
  shown.SetText(kField, "typed");
  EXPECT_EQ(fake.Log(), (Log{"text 35 typed", "text 35 checked"}));
}

TEST_F(ChangedOnlyTest, TextsTooLongToRememberAreAlwaysSet) {
  const std::string longest(ChangedOnlyControls::kRememberedTextCapacity - 1, 'x');
  const std::string tooLong(ChangedOnlyControls::kRememberedTextCapacity, 'x');
  Paint(kStatic);
  EXPECT_TRUE(Passes(kStatic, longest.c_str()));
  EXPECT_FALSE(Passes(kStatic, longest.c_str()));
  EXPECT_TRUE(Passes(kStatic, tooLong.c_str()));
  EXPECT_TRUE(Passes(kStatic, tooLong.c_str()));
}

TEST_F(ChangedOnlyTest, ACallerOnAnotherThreadStillWaitsOncePerCall) {
  Paint(kStatic);
  std::thread poll([this] {
    shown.SetText(kStatic, "1");
    shown.SetText(kStatic, "1");
    shown.EnableRange(kField, kField, false);
    shown.ShowRange(kField, kField, false);
    shown.PlaceCaretAtEnd(kField);
    auto step = [this] {
      shown.SetText(kStatic, "2");
      shown.EnableRange(kField, kField, true);
      shown.ShowRange(kField, kField, true);
    };
    shown.RunAsOneStep(step);
  });
  poll.join();
  EXPECT_EQ(fake.CrossThreadCalls(), 6);
}

// A ReadMeasurements reply: no failure, mode 3, valves 2, 5 and 6 on.
struct Reply {
  std::uint8_t failure = 0;
  std::uint8_t valves = 0x32;

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> b(kMeasurementsReplyLength, 0);
    b[0] = 0x01;
    b[1] = 0x04;
    b[2] = 36;
    EncodeFloat(12.0f, &b[3]);
    EncodeFloat(5.5f, &b[7]);
    EncodeFloat(15.0f, &b[11]);
    EncodeFloat(123.5f, &b[15]);
    EncodeInt16(50, &b[19]);
    EncodeInt16(48, &b[21]);
    b[28] = failure;
    b[32] = valves;
    EncodeFloat(12.6f, &b[33]);
    b[38] = 3;
    return b;
  }
};

// A terminal whose changes go through the changed-only controls, and a
// screen that paints every control whole after each reply.
struct ChangedOnlyTerminalTest : ::testing::Test {
  void SetUp() override {
    fake.SetFieldUpdateHandler([this](int control) { terminal.OnFieldUpdate(control); });
    terminal.ResetPanelsAtStart();
    ASSERT_EQ(link.Open("COM1"), DeviceOutcome::Ok);  // the replies' link
    signals.connect.Set();
    signals.remConn.Set();
    Measure(Reply{});
  }
  void PaintAll() {
    for (int control = 0; control < kControlCount; ++control) {
      shown.Painted(control, looks.LookNow(control), true);
    }
  }
  // The texts the reply set, after it the screen is painted.
  Log Measure(const Reply& reply) {
    fake.ClearLog();
    const std::vector<std::uint8_t> bytes = reply.Bytes();
    HandReply(terminal, link, queue, RequestKind::ReadMeasurements, bytes.data(),
              static_cast<std::uint32_t>(bytes.size()));
    PaintAll();
    return TextsSet();
  }
  Log Power(std::uint8_t input) {
    fake.ClearLog();
    const std::uint8_t bytes[kPowerStatusReplyLength] = {0x01, 0x02, 0x01, input, 0x00, 0x00};
    HandReply(terminal, link, queue, RequestKind::ReadPowerStatus, bytes, sizeof bytes);
    PaintAll();
    return TextsSet();
  }
  Log TextsSet() const {
    Log texts;
    for (const std::string& entry : fake.Log()) {
      if (entry.rfind("text ", 0) == 0) texts.push_back(entry);
    }
    return texts;
  }

  FakeControls fake;
  MemorySettings settings;
  ScriptedDialler dialler;
  TestSignals signals;
  StdQueueLock queueLock;
  RequestQueue queue{queueLock};
  StepSerial serial;
  LinkHandle link{serial};
  RecordingTone tone;
  TerminalLooks looks{terminal};
  ChangedOnlyControls shown{fake, looks};
  Terminal terminal{TerminalSeams{shown, settings, dialler, signals.shared, queue, link, tone}};
};

TEST_F(ChangedOnlyTerminalTest, ARepeatedReplySetsNoText) {
  EXPECT_EQ(Measure(Reply{}), Log{});
  EXPECT_EQ(fake.Text(ctl::kP1Display), "12.00");
  EXPECT_EQ(fake.Text(ctl::kMessageLine), texts::kModePressure);
}

TEST_F(ChangedOnlyTerminalTest, ABlinkingIndicatorIsSetWithEveryPhase) {
  Reply failing;
  failing.failure = 5;
  const Log blink{"text 65 Отказ: 5", "text 66 ", "text 65 " + std::string(texts::kModePressure)};
  EXPECT_EQ(Measure(failing), blink);
  EXPECT_EQ(Measure(failing), blink);
  EXPECT_EQ(Measure(failing), blink);
  EXPECT_EQ(Measure(Reply{}), Log{"text 66 "});  // back to white once
  EXPECT_EQ(Measure(Reply{}), Log{});
  for (int reply = 0; reply < 3; ++reply) EXPECT_EQ(Power(1), Log{"text 67 "});
  EXPECT_EQ(Power(0), Log{"text 67 "});
  EXPECT_EQ(Power(0), Log{});
}

TEST_F(ChangedOnlyTerminalTest, OnlyTheValveLabelsWhoseColoursChangedAreSet) {
  Reply switched;
  switched.valves = 0x32 ^ 0x05;  // valves 1 and 3 switched on
  EXPECT_EQ(Measure(switched), (Log{"text 50 1", "text 52 3"}));
  signals.remConn.Reset();  // the labels and the indicator turn face grey
  EXPECT_EQ(Measure(switched), (Log{"text 66 ", "text 50 1", "text 51 2", "text 52 3", "text 53 4",
                                    "text 54 5", "text 55 6", "text 56 7", "text 57 8"}));
}

}  // namespace
