// Mainly app/terminal's switchboard; the commands themselves are in panels/.
// The operator's commands reached through the terminal's switchboard, and
// what the end of a link or a session leaves of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fakes/terminal_rig.h"
#include "panels/parameters_panel.h"
#include "screen/control_indices.h"
#include "screen/control_table.h"

namespace {

using K = RequestKind;

// A started terminal at address 01, with the steps the cases share.
struct SessionRig {
  SessionRig() {
    rig.StartUp();
    rig.terminal.Address().Set("01");
  }
  // Follows the operator's order: the list entry is selected before the terminal is told of the
  // change, and "Ok" comes after both. The session is open only once the RemoteConnect reply has
  // been handed on.
  void StartSession() {
    rig.terminal.OnButtonClicked(ctl::kConnectButton);
    rig.controls.SelectListEntry(ctl::kDeviceList, 0);
    rig.terminal.OnDeviceListChanged();
    rig.terminal.OnButtonClicked(ctl::kOkButton);
    AnswerRemoteConnect();
  }
  // The reply comes from a second thread, as it would from the poll thread, and the join lets it
  // finish before the test goes on. Emptying the queue afterwards means that a later Served shows
  // only what the tested commands queued.
  void AnswerRemoteConnect() {
    std::thread poll([this] { rig.HandReply(K::RemoteConnect, nullptr, 0); });
    poll.join();
    rig.TakeQueuedKinds();  // the session's first reads
  }
  // Every numeric field shows and stores a value of its mask (x -> 1), as
  // after the session's read-backs; the sends are then not refused.
  void FillEveryField() {
    for (int field = 0; field < kControlCount; ++field) {
      if (!IsNumericEntryField(field)) continue;
      std::string text = ControlTableRow(field).text;
      for (char& c : text) c = c == 'x' ? '1' : c;
      // The stored value and the shown text are set alike; a mask such as xx.x would give 11.1 in
      // both.
      rig.terminal.ReadBacks().fields.stored.Set(field, text.c_str());
      rig.controls.SetText(field, text.c_str());
    }
  }
  // As the ReadParameters reply to the operator's request opens the panel.
  void OpenParametersPanel() {
    // Sets the visibility directly instead of going through a request and its reply, so no request
    // is left in the queue by opening the panel.
    ShowMainViewUnderPanel(rig.controls, false);
    rig.controls.ShowRange(ctl::kFirstParametersPanel, ctl::kLastParametersPanel, true);
    rig.controls.ShowRange(ctl::kFirstFilterSetting, ctl::kLastFilterSetting, true);
  }
  // The waiting requests' kinds and frames, served in order (the queue is emptied).
  std::vector<std::pair<K, std::string>> Served() {
    std::vector<std::pair<K, std::string>> served;
    for (;;) {
      TakenRequest taken{};
      bool any;
      {
        QueueLockGuard guard(rig.queueLock);
        any = TakeNextRequest(rig.queue, taken);
      }
      if (!any) break;
      std::string hex;
      for (std::uint32_t i = 0; i < taken.request.frameLength; ++i) {
        // Room for a blank, two hex digits and the terminator, which is exactly 4 bytes. The first
        // byte gets no blank, giving text such as 01 05 00.
        char byte[4];
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", taken.request.frame[i]);
        hex += byte;
      }
      served.emplace_back(taken.request.kind, hex);
      // Completed only after the frame has been turned into text and the kind copied.
      CompleteRequest(rig.queue, taken);
    }
    return served;
  }
  // The order is PA, QA, QM, regime, valve, the same as that of the clicks that open these changes
  // in the test of endings.
  std::vector<bool> PendingChanges() {
    return {rig.signals.paRefCh.IsSet(), rig.signals.qaRefCh.IsSet(), rig.signals.qmRefCh.IsSet(),
            rig.signals.regimeCh.IsSet(), rig.signals.valveCh.IsSet()};
  }

  TerminalRig rig;
};

// Every test gets its own started rig from the base. The tests that loop over cases build a fresh
// one per case instead, so that no state passes from one case to the next.
struct PanelCommandsTest : ::testing::Test, SessionRig {};

// No session is started here; filled fields are enough for the commands to queue their requests.
// In the frames, function 05 writes a coil and 06 a register: control 50 switches coil 1 and
// control 55 coil 6, while the mode buttons write 5 down to 1 to register 0x24. The last two bytes
// are the checksum. Rows with no kinds show that the control queues nothing.
TEST_F(PanelCommandsTest, EachCommandControlReachesItsCommand) {
  const struct {
    int control;
    std::vector<K> kinds;
    const char* firstFrame;  // null: not looked at
  } cases[] = {
      {ctl::kPaChangeButton, {}, nullptr},
      {ctl::kPaEnterButton, {K::WritePaRefs}, nullptr},
      {ctl::kQaEnterButton, {K::WriteQaRefs}, nullptr},
      {ctl::kQmEnterButton, {K::WriteQmRefs}, nullptr},
      {ctl::kStepUpButton, {K::SvrlStepUp}, "01 05 00 09 FF 00 5C 38"},
      {ctl::kStepDownButton, {K::SvrlStepDown}, "01 05 00 09 00 00 1D C8"},
      {ctl::kQmModeButton, {K::WriteRegime}, "01 06 00 24 00 05 09 C2"},
      {ctl::kQaModeButton, {K::WriteRegime}, "01 06 00 24 00 04 C8 02"},
      {ctl::kPaModeButton, {K::WriteRegime}, "01 06 00 24 00 03 89 C0"},
      {ctl::kStepModeButton, {K::WriteRegime}, "01 06 00 24 00 02 48 00"},
      {ctl::kManualModeButton, {K::WriteRegime}, "01 06 00 24 00 01 08 01"},
      {50, {K::WriteValve}, "01 05 00 01 FF 00 DD FA"},
      {55, {K::WriteValve}, "01 05 00 06 FF 00 6C 3B"},
      {56, {}, nullptr},
      {57, {}, nullptr},
      {ctl::kParametersButton, {K::ReadParameters, K::ReadFilterSettings}, nullptr},
      {ctl::kSetButton, {K::WriteParameters, K::WriteFilterSettings}, nullptr},
      {ctl::kFilterButton, {K::WriteFilterSwitch}, "01 06 00 49 00 FF 18 5C"},
      {ctl::kExitButton, {}, nullptr},
      {ctl::kMessageLine, {}, nullptr},
      {ctl::kBatteryDisplay, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    SessionRig fresh;
    fresh.FillEveryField();
    fresh.rig.terminal.OnButtonClicked(c.control);
    const auto served = fresh.Served();
    std::vector<K> kinds;
    for (const auto& request : served) kinds.push_back(request.first);
    EXPECT_EQ(kinds, c.kinds);
    // The comparison of kinds does not stop the test on failure, so the emptiness check keeps
    // served[0] within bounds.
    if (c.firstFrame != nullptr && !served.empty()) EXPECT_EQ(served[0].second, c.firstFrame);
  }
}

TEST_F(PanelCommandsTest, TheEndOfALinkOrASessionDropsEveryPendingChange) {
  enum class Ending { ConnectButton, LinkLost, SessionEnded };
  for (Ending ending : {Ending::ConnectButton, Ending::LinkLost, Ending::SessionEnded}) {
    SCOPED_TRACE(static_cast<int>(ending));
    SessionRig fresh;
    TerminalRig& rig = fresh.rig;
    fresh.StartSession();
    for (int control : {ctl::kPaChangeButton, ctl::kQaChangeButton, ctl::kQmChangeButton,
                        ctl::kQaModeButton, ctl::kFirstValveLabel}) {
      rig.terminal.OnButtonClicked(control);
    }
    // Without this stop, the check for cleared changes after the ending could pass merely because
    // none had been opened.
    ASSERT_EQ(fresh.PendingChanges(), std::vector<bool>(5, true));

    switch (ending) {
      case Ending::ConnectButton:
        rig.terminal.OnButtonClicked(ctl::kConnectButton);
        break;
      case Ending::LinkLost: {
        // The failure is reported from another thread and names the generation of the link now
        // open.
        std::thread poll([&rig] { rig.terminal.LinkFailedOn(rig.link.Generation()); });
        poll.join();
        break;
      }
      case Ending::SessionEnded:
        rig.terminal.OnButtonClicked(ctl::kRemoteButton);
        break;
    }
    EXPECT_EQ(fresh.PendingChanges(), std::vector<bool>(5, false));
    for (int control = ctl::kFirstSetpointField; control <= ctl::kLastSetpointButton; ++control) {
      EXPECT_FALSE(rig.controls.Enabled(control)) << control;
    }

    // The next session: the commands open new pending changes at once.
    fresh.Served();
    // After the operator ends only the session, pressing the remote button again is enough to open
    // a new one; the other two endings go through the choice of port again.
    if (ending == Ending::SessionEnded) {
      rig.terminal.OnButtonClicked(ctl::kRemoteButton);
      fresh.AnswerRemoteConnect();
    } else {
      fresh.StartSession();
    }
    // Other commands than before the ending: regime 3 instead of 4 and coil 2 instead of 1. A
    // request left over from the old session would therefore show as a wrong frame or a wrong
    // count.
    rig.terminal.OnButtonClicked(ctl::kPaModeButton);
    rig.terminal.OnButtonClicked(ctl::kFirstValveLabel + 1);
    const auto served = fresh.Served();
    // Stops here on a wrong count, since the next lines index both entries.
    ASSERT_EQ(served.size(), 2u);
    EXPECT_EQ(served[0].second, "01 06 00 24 00 03 89 C0");
    EXPECT_EQ(served[1].second, "01 05 00 02 FF 00 2D FA");
    EXPECT_TRUE(rig.signals.regimeCh.IsSet());
    EXPECT_TRUE(rig.signals.valveCh.IsSet());
  }
}

TEST_F(PanelCommandsTest, ALinkLostWhileTheParametersPanelIsOpenBringsTheMainViewBack) {
  StartSession();
  OpenParametersPanel();
  ASSERT_FALSE(rig.controls.Visible(ctl::kConnectButton));
  std::thread poll([this] { rig.terminal.LinkFailedOn(rig.link.Generation()); });
  poll.join();
  for (int control = 0; control < kControlCount; ++control) {
    // With the link gone the parameters button is hidden too, although it belongs to the main
    // view; the controls from the first parameters panel upward are the panel itself.
    const bool hidden = control == ctl::kParametersButton || control >= ctl::kFirstParametersPanel;
    EXPECT_EQ(rig.controls.Visible(control), !hidden) << control;
  }
}

// The visibility is recorded during the open session and compared control by control, so a control
// that was hidden before the panel opened must stay hidden after it closes.
TEST_F(PanelCommandsTest, ExitBringsBackExactlyWhatThePanelCovered) {
  StartSession();
  std::vector<bool> before;
  for (int control = 0; control < kControlCount; ++control) {
    before.push_back(rig.controls.Visible(control));
  }
  OpenParametersPanel();
  rig.terminal.OnButtonClicked(ctl::kExitButton);
  for (int control = 0; control < kControlCount; ++control) {
    EXPECT_EQ(rig.controls.Visible(control), before[static_cast<std::size_t>(control)]) << control;
  }
  // The session start emptied the queue, so this shows that leaving the panel sends nothing to the
  // controller.
  EXPECT_TRUE(Served().empty());
}

}  // namespace
