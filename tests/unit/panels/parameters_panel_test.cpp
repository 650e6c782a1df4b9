// Mainly panels/parameters_panel; also the mode, setpoint and valve commands, pending_changes.
// The operator's commands of the main view and the parameters panel: what
// each one switches on the controls and the shared state, and the exact
// requests it queues (frames written out by hand, to address 01).
#include "panels/parameters_panel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fakes/fake_controls.h"
#include "fakes/std_seams.h"
#include "panels/command_context.h"
#include "panels/mode_commands.h"
#include "panels/pending_changes.h"
#include "panels/setpoint_commands.h"
#include "panels/valve_commands.h"
#include "screen/control_indices.h"

namespace {

using Log = std::vector<std::string>;
using Frames = std::vector<std::string>;

// The commands run here against fakes, without a terminal or a poll thread. The struct is
// independent of gtest so that a test can build a fresh one for each row of its table.
struct CommandRig {
  // The requests waiting, in the order the poll thread would serve them
  // (the queue is emptied).
  Frames Served() {
    Frames frames;
    for (;;) {
      TakenRequest taken{};
      bool any;
      {
        // The lock is held just for taking the request and is released before CompleteRequest is
        // called below.
        QueueLockGuard guard(lock);
        any = TakeNextRequest(queue, taken);
      }
      if (!any) break;
      std::string hex;
      for (std::uint32_t i = 0; i < taken.request.frameLength; ++i) {
        // Room for a space, two hex digits and the terminating zero. The first byte of a frame
        // gets no leading space, so the result compares equal to the frames written out in the
        // tests.
        char byte[4];
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", taken.request.frame[i]);
        hex += byte;
      }
      frames.push_back(hex);
      // Each request is completed before the next one is taken, so the queue is left with nothing
      // waiting and nothing in progress. A second call therefore returns just what was queued in
      // between.
      CompleteRequest(queue, taken);
    }
    return frames;
  }

  // A field that shows and stores `text`, as after a read-back or a complete entry.
  void Field(int field, const char* text) {
    // The stored text and the shown text are separate copies. The stored one is what the queue is
    // given to build a request from, so setting the control alone would not change a frame.
    sources.SetText(field, text);
    controls.SetText(field, text);
  }

  FakeControls controls;
  TestSignals signals;
  // The declaration order matters from here on: the queue is built with the lock, and the context
  // refers to the members above it, so both have to come after what they use.
  StdQueueLock lock;
  RequestQueue queue{lock};
  TestSources sources;
  PanelShared panel;
  CommandContext context{controls, signals.shared, queue, sources, panel};
};

// Inheriting the rig lets a test use context, signals and Served() directly. Tests that loop over
// cases make their own CommandRig instead, so that no state passes from one case to the next.
struct CommandsTest : ::testing::Test, CommandRig {};

struct GroupCase {
  SetpointGroup group;
  const char* name;
  // A function and not a pointer to a flag, because the flag belongs to a rig that does not exist
  // yet when the table is built.
  SignalFlag* (*pending)(TestSignals&);
  std::vector<std::pair<int, const char*>> storedTexts;
  Log opened;  // "Изменить" from idle
  Log closed;  // "Ввести", and "Изменить" from editing
  // The expected frame. Floats go out with the low word first: 12.3 is 0x4144CCCD and appears as
  // CC CD 41 44. Each float takes two registers, so the two PA values give a register count of 4
  // and a byte count of 8.
  const char* write;
};

const std::vector<GroupCase>& GroupCases() {
  static const std::vector<GroupCase> cases = {
      {SetpointGroup::Pa,
       "PA",
       [](TestSignals& s) -> SignalFlag* { return &s.paRefCh; },
       {{35, "12.3"}, {36, "05.00"}},
       {"enable 45..45 on", "enable 35..36 on"},
       {"enable 45..45 off", "enable 35..36 off"},
       "01 10 00 25 00 04 08 CC CD 41 44 00 00 40 A0 E5 A6"},
      {SetpointGroup::Qa,
       "QA",
       [](TestSignals& s) -> SignalFlag* { return &s.qaRefCh; },
       {{37, "06.50"}, {38, "04.50"}, {39, "0150.0"}},
       {"enable 47..47 on", "enable 37..39 on"},
       {"enable 47..47 off", "enable 37..39 off"},
       "01 10 00 29 00 06 0C 00 00 40 D0 00 00 40 90 00 00 43 16 34 6B"},
      {SetpointGroup::Qm,
       "QM",
       [](TestSignals& s) -> SignalFlag* { return &s.qmRefCh; },
       {{40, "06.50"}, {41, "05.00"}, {42, "04.00"}, {43, "0200.0"}},
       {"enable 49..49 on", "enable 40..43 on"},
       {"enable 49..49 off", "enable 40..43 off"},
       "01 10 00 2F 00 08 10 00 00 40 D0 00 00 40 A0 00 00 40 80 00 00 43 48 70 8E"},
  };
  return cases;
}

TEST_F(CommandsTest, ASetpointGroupGoesFromEditingToSubmittedAndBackToIdle) {
  for (const GroupCase& g : GroupCases()) {
    SCOPED_TRACE(g.name);
    CommandRig fresh;
    for (const auto& [field, text] : g.storedTexts) fresh.Field(field, text);
    // Field() writes to the controls as well, so the log has to be emptied before the first
    // command is checked.
    fresh.controls.ClearLog();
    SignalFlag& pending = *g.pending(fresh.signals);

    ToggleSetpointEdit(fresh.context, g.group);  // idle -> editing
    int pendingChanges = 0;                      // only the group's own
    // All five change signals are counted, so that a command which also marked another group, the
    // mode or a valve as pending would fail.
    for (const SignalFlag* s :
         {&fresh.signals.paRefCh, &fresh.signals.qaRefCh, &fresh.signals.qmRefCh,
          &fresh.signals.regimeCh, &fresh.signals.valveCh}) {
      pendingChanges += s->IsSet() ? 1 : 0;
    }
    EXPECT_TRUE(pending.IsSet());
    EXPECT_EQ(pendingChanges, 1);
    EXPECT_EQ(fresh.controls.Log(), g.opened);
    EXPECT_TRUE(fresh.Served().empty());

    fresh.controls.ClearLog();
    // Submitting closes the fields and the enter button but leaves the signal set, so the group is
    // still pending while its write is under way.
    SubmitSetpoints(fresh.context, g.group);  // editing -> submitted
    EXPECT_EQ(fresh.Served(), Frames{g.write});
    EXPECT_EQ(fresh.controls.Log(), g.closed);
    EXPECT_TRUE(pending.IsSet()) << "held until the confirmation";

    // A text stored after the press is not in the request already queued;
    // the next press sends it.
    fresh.Field(g.storedTexts[0].first, "1.0");
    SubmitSetpoints(fresh.context, g.group);
    // The frame was fixed when the button was pressed, so the second press yields a different one,
    // built from the new text.
    EXPECT_NE(fresh.Served(), Frames{g.write});

    fresh.controls.ClearLog();
    // The same button that opened the group now cancels it, because its effect depends on the
    // pending signal: clear means open for editing, set means close and clear.
    ToggleSetpointEdit(fresh.context, g.group);  // submitted -> idle
    EXPECT_FALSE(pending.IsSet());
    EXPECT_EQ(fresh.controls.Log(), g.closed);
    EXPECT_EQ(fresh.Served().size(), 0u) << "nothing is sent by a cancel";
  }
}

TEST_F(CommandsTest, ChangePressedTwiceLeavesTheGroupIdleWithNothingQueued) {
  ToggleSetpointEdit(context, SetpointGroup::Qa);
  ToggleSetpointEdit(context, SetpointGroup::Qa);
  EXPECT_FALSE(signals.qaRefCh.IsSet());
  EXPECT_FALSE(controls.Enabled(ctl::kQaEnterButton));
  EXPECT_FALSE(controls.Enabled(ctl::kQaFlowField));
  EXPECT_TRUE(Served().empty());
}

TEST_F(CommandsTest, EachModeButtonWritesItsCodeAndTakesThePushedLook) {
  const struct {
    int button;
    const char* write;
  } cases[] = {
      {ctl::kQmModeButton, "01 06 00 24 00 05 09 C2"},
      {ctl::kQaModeButton, "01 06 00 24 00 04 C8 02"},
      {ctl::kPaModeButton, "01 06 00 24 00 03 89 C0"},
      {ctl::kStepModeButton, "01 06 00 24 00 02 48 00"},
      {ctl::kManualModeButton, "01 06 00 24 00 01 08 01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    CommandRig fresh;
    // The codes run against the order of the buttons: the first button of the range gives 5 and
    // the last gives 1. The code is the low byte of the value written to register 0x24.
    const std::uint8_t code = ModeCodeOfButton(c.button);
    SelectMode(fresh.context, code);
    EXPECT_TRUE(fresh.signals.regimeCh.IsSet());
    Log looks;
    // The whole range is rewritten in ascending order, releasing the other four buttons, so one
    // button has the pushed look whatever was chosen before.
    for (int button = ctl::kQmModeButton; button <= ctl::kManualModeButton; ++button) {
      looks.push_back("pushed " + std::to_string(button) + (button == c.button ? " on" : " off"));
    }
    EXPECT_EQ(fresh.controls.Log(), looks);
    EXPECT_EQ(fresh.Served(), Frames{c.write});
  }
  // Controls that are not mode buttons, including a negative index, give 0, which none of the five
  // buttons uses.
  for (int other : {ctl::kStepDownButton, ctl::kMessageLine, ctl::kPaChangeButton, -1, 142}) {
    EXPECT_EQ(ModeCodeOfButton(other), 0) << other;
  }
}

TEST_F(CommandsTest, AModeChosenWhileAnotherIsPendingIsWrittenToo) {
  // Unlike a valve command, a pending mode change does not block the next one. Both writes stay
  // queued in the order of the presses, so the last choice is also the last one written.
  SelectMode(context, ModeCodeOfButton(ctl::kQmModeButton));
  SelectMode(context, ModeCodeOfButton(ctl::kQaModeButton));
  EXPECT_TRUE(signals.regimeCh.IsSet());
  EXPECT_TRUE(controls.Pushed(ctl::kQaModeButton));
  EXPECT_FALSE(controls.Pushed(ctl::kQmModeButton));
  EXPECT_EQ(Served(), (Frames{"01 06 00 24 00 05 09 C2", "01 06 00 24 00 04 C8 02"}));
}

TEST_F(CommandsTest, AValveClickSwitchesTheValveAgainstItsReportedState) {
  // Valve 3 on, the others off.
  const struct {
    int label;
    const char* write;
  } cases[] = {
      {50, "01 05 00 01 FF 00 DD FA"}, {51, "01 05 00 02 FF 00 2D FA"},
      {52, "01 05 00 03 00 00 3D CA"}, {53, "01 05 00 04 FF 00 CD FB"},
      {54, "01 05 00 05 FF 00 9C 3B"}, {55, "01 05 00 06 FF 00 6C 3B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CommandRig fresh;
    // 0x04 is bit 2, which is valve 3. Its click therefore writes 00 00 to switch it off, while
    // the clicks on the other valves write FF 00 to switch them on.
    fresh.panel.valveStateBits.store(0x04);
    // A count left over from earlier replies. The command has to restart it at 0, or it would have
    // fewer replies to be confirmed in.
    fresh.panel.valveCommandAge.store(7);
    const int valve = ValveOfLabel(c.label);
    ToggleValve(fresh.context, valve);
    EXPECT_EQ(fresh.Served(), Frames{c.write});
    EXPECT_TRUE(fresh.signals.valveCh.IsSet());
    // The mask has the same layout as the state byte: valve 3 gives 1 << 2, or 0x04.
    EXPECT_EQ(fresh.panel.commandedValveBit.load(), 1u << (valve - 1));
    EXPECT_EQ(fresh.panel.valveCommandAge.load(), 0);
    // A click changes nothing on the screen.
    EXPECT_TRUE(fresh.controls.Log().empty());
  }
}

TEST_F(CommandsTest, OneValveCommandIsPendingAtATimeAndValvesSevenAndEightHaveNone) {
  // All valves are reported as on, so each accepted click below writes an "off" (00 00).
  panel.valveStateBits.store(0xFF);
  ToggleValve(context, ValveOfLabel(56));
  ToggleValve(context, ValveOfLabel(57));
  EXPECT_FALSE(signals.valveCh.IsSet());
  EXPECT_TRUE(Served().empty());

  ToggleValve(context, 2);
  panel.valveCommandAge.store(4);  // replies counted since
  // While a command is pending, further clicks are dropped whole, for the same valve as well as
  // for another one: no request is queued, the commanded bit stays at valve 2 and the count stays
  // at 4.
  ToggleValve(context, 2);
  ToggleValve(context, 5);
  EXPECT_EQ(Served(), Frames{"01 05 00 02 00 00 6C 0A"});
  EXPECT_EQ(panel.commandedValveBit.load(), 0x02);
  EXPECT_EQ(panel.valveCommandAge.load(), 4);

  signals.valveCh.Reset();  // the confirmation, or the eleventh reply
  ToggleValve(context, 5);
  EXPECT_EQ(Served(), Frames{"01 05 00 05 00 00 DD CB"});
  EXPECT_EQ(panel.commandedValveBit.load(), 0x10);

  // Labels outside the valve range give 0, and ToggleValve ignores 0, so the result can be passed
  // on without a check in between.
  for (int other : {49, 58, 0, -1, 200}) EXPECT_EQ(ValveOfLabel(other), 0) << other;
  // Without this reset the command for valve 5 would still be pending and would block the clicks
  // by itself, and the loop would prove nothing about the valve numbers.
  signals.valveCh.Reset();
  for (int valve : {0, 7, 8, 9, -1}) ToggleValve(context, valve);
  EXPECT_TRUE(Served().empty());
}

TEST_F(CommandsTest, EveryStepClickQueuesOneStep) {
  // Steps have no pending state and equal requests are not merged, so three clicks make three
  // frames. Up writes FF 00 and down writes 00 00 to the same address, 9.
  for (int i = 0; i < 3; ++i) StepSvrl(context, SvrlStep::Up);
  StepSvrl(context, SvrlStep::Down);
  EXPECT_EQ(Served(), (Frames{"01 05 00 09 FF 00 5C 38", "01 05 00 09 FF 00 5C 38",
                              "01 05 00 09 FF 00 5C 38", "01 05 00 09 00 00 1D C8"}));
  EXPECT_TRUE(controls.Log().empty());
}

TEST_F(CommandsTest, TheParametersButtonOnlyQueuesTheTwoReads) {
  RequestParametersPanel(context);
  EXPECT_TRUE(controls.Log().empty()) << "the panel opens on the reply";
  // The two reads join up: 0x13 registers from 0x37 end just before 0x4A, where the second read
  // begins.
  EXPECT_EQ(Served(), (Frames{"01 03 00 37 00 13 B5 C9", "01 03 00 4A 00 05 A4 1F"}));
}

TEST_F(CommandsTest, SetWritesTheParametersThenTheFilterSettings) {
  // Listed in the order the values take in the two frames, not by field index: field 103 is the
  // third value sent. The last four belong to the filter settings.
  const std::pair<int, const char*> texts[] = {
      {104, "8.00"},  {105, "03.00"},  {103, "00.50"}, {106, "00012.50"}, {108, "0.50"},
      {100, "00005"}, {101, "00010"},  {102, "00030"}, {107, "025"},      {109, "16"},
      {110, "10"},    {111, "064"},    {112, "128"},   {137, "04"},       {139, "2"},
      {141, "10"},    {135, "000016"},
  };
  for (const auto& [field, text] : texts) Field(field, text);
  controls.ClearLog();
  WriteAllParameters(context);
  // The split between the rings is what fixes the order: the main ring is served before the
  // deferred one, even for requests that are added later.
  EXPECT_EQ(WaitingRequests(queue, RingId::Main), 1);
  EXPECT_EQ(WaitingRequests(queue, RingId::Deferred), 1);
  // A request queued after the press still comes before the filter settings.
  EnqueueRequest(queue, sources, RequestKind::ReadPowerStatus, 0, 0);
  // Five floats and eight integers take 10 + 8 = 18 registers (0x12), or 36 bytes (0x24). That
  // ends at 0x48, so register 0x49, which the filter button writes, is not touched here.
  EXPECT_EQ(Served(), (Frames{"01 10 00 37 00 12 24 00 00 41 00 00 00 40 40 00 00 3F 00 00 00 "
                              "41 48 00 00 3F 00 00 05 00 0A 00 1E 00 19 00 10 00 0A 00 40 00 "
                              "80 B6 69",
                              "01 02 00 12 00 01 19 CF",
                              "01 10 00 4A 00 05 0A 00 04 00 02 00 0A 00 00 41 80 F2 83"}));
  EXPECT_TRUE(controls.Log().empty());
}

TEST_F(CommandsTest, FilterSendsTheSwitchValueOfThisMoment) {
  ToggleFilter(context);  // FFh at start
  ToggleFilter(context);  // pressed again before its confirmation: the same value
  // ToggleFilter does not change the switch value itself, so the test changes it here. The two
  // requests already waiting still carry FF, which shows that the value is taken at the press and
  // not when the request is served.
  panel.filterSwitchValue.store(0);
  ToggleFilter(context);
  EXPECT_EQ(Served(), (Frames{"01 06 00 49 00 FF 18 5C", "01 06 00 49 00 FF 18 5C",
                              "01 06 00 49 00 00 58 1C"}));
}

TEST_F(CommandsTest, ExitHidesThePanelThenBringsBackTheMainView) {
  // The order is part of the check: both ranges of the panel are hidden before the first control
  // of the main view is shown again.
  CloseParametersPanel(controls);
  EXPECT_EQ(controls.Log(),
            (Log{"show 78..116 off", "show 134..141 off", "show 37..43 on", "show 46..49 on",
                 "show 58..64 on", "show 66..66 on", "show 67..67 on", "show 72..77 on"}));
  EXPECT_TRUE(Served().empty());
}

TEST_F(CommandsTest, DroppingThePendingChangesClearsAllFiveAndNothingElse) {
  // All nine signals are set first, so that the check can tell those that were cleared from those
  // that were left alone. The connection signals and the two blink phases have to survive.
  for (SignalFlag* s :
       {&signals.connect, &signals.remConn, &signals.paRefCh, &signals.qaRefCh, &signals.qmRefCh,
        &signals.regimeCh, &signals.valveCh, &signals.errF, &signals.batF}) {
    s->Set();
  }
  DropPendingChanges(signals.shared);
  EXPECT_EQ(
      (std::vector<bool>{signals.connect.IsSet(), signals.remConn.IsSet(), signals.paRefCh.IsSet(),
                         signals.qaRefCh.IsSet(), signals.qmRefCh.IsSet(), signals.regimeCh.IsSet(),
                         signals.valveCh.IsSet(), signals.errF.IsSet(), signals.batF.IsSet()}),
      (std::vector<bool>{true, true, false, false, false, false, false, true, true}));
}

}  // namespace
