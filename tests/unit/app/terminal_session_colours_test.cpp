// Every way a session ends or its link closes repaints the controls whose
// colours tell a live session (the address label, the valve labels, the
// failure and mains indicators), and the colour rules they then paint by
// say "no session": black on face grey, whatever the last replies showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "connection/dialler.h"
#include "fakes/terminal_rig.h"
#include "screen/control_indices.h"

namespace {

using Log = std::vector<std::string>;

struct SessionRig {
  // The modem and its data channel are set before StartUp, so they are in place when the terminal
  // starts and the modem can be picked from the device list.
  SessionRig() {
    rig.dialler.modems = {"Modem A"};
    rig.dialler.dataChannel = &rig.modemChannel;
    rig.StartUp();
  }
  void OpenDirectLink() {
    rig.terminal.OnButtonClicked(ctl::kConnectButton);
    rig.controls.SelectListEntry(ctl::kDeviceList, 0);
    rig.terminal.OnDeviceListChanged();
    rig.terminal.OnButtonClicked(ctl::kOkButton);
  }
  // Entry 2 is the modem, where the direct link uses entry 0. The button only places the call; the
  // link counts as open once the dialler reports the connection.
  void CallModem() {
    rig.terminal.OnButtonClicked(ctl::kConnectButton);
    rig.controls.SelectListEntry(ctl::kDeviceList, 2);
    rig.terminal.OnDeviceListChanged();
    rig.controls.Erase(ctl::kNumberField);
    rig.controls.Type(ctl::kNumberField, "5551234");
    rig.terminal.OnButtonClicked(ctl::kOkButton);
    rig.dialler.SendConnected();
  }
  // The session open, with a failure and a lost mains shown and valves on.
  void OpenLiveSession() {
    rig.terminal.OnButtonClicked(ctl::kRemoteButton);
    rig.TakeQueuedKinds();
    // The reply comes from another thread, as the poll thread would hand it on. Joining at once
    // keeps the test's order fixed.
    std::thread poll([this] { rig.HandReply(RequestKind::RemoteConnect, nullptr, 0); });
    poll.join();
    rig.TakeQueuedKinds();
    // Gives every indicator something to show. Without this the neutral colours checked later
    // could appear even if the session's end changed nothing.
    rig.signals.errF.Set();
    rig.signals.batF.Set();
    rig.terminal.PanelState().valveStateBits.store(0x81);
  }
  TerminalRig rig;
};

// One way for a session to end: the flag picks the kind of link to open first, and the function
// does the ending.
struct EndCase {
  const char* name;
  bool modem;
  std::function<void(SessionRig&)> end;
};

std::vector<EndCase> EndCases() {
  return {
      {"operator_disconnects", false,
       [](SessionRig& s) { s.rig.terminal.OnButtonClicked(ctl::kConnectButton); }},
      {"operator_ends_the_session", false,
       [](SessionRig& s) { s.rig.terminal.OnButtonClicked(ctl::kRemoteButton); }},
      {"teardown_after_failed_attempts", false,
       [](SessionRig& s) {
         // Read before the release, because both calls below must name the link that failed, not
         // whatever is current afterwards.
         const std::uint32_t generation = s.rig.link.Generation();
         s.rig.link.ReleaseIf(generation);
         std::thread poll([&] { s.rig.terminal.LinkFailedOn(generation); });
         poll.join();
       }},
      {"modem_hang_up", true,
       [](SessionRig& s) { s.rig.terminal.OnButtonClicked(ctl::kConnectButton); }},
      {"far_end_hangs_up", true,
       [](SessionRig& s) {
         s.rig.dialler.Send(CallEventKind::Dropped, CallDropCause::FarEndHungUp);
       }},
  };
}

TEST(SessionColoursTest, EveryWayASessionEndsRepaintsItsColoursAsNoSession) {
  // In order: the address label, the eight valve labels, and the failure and mains indicators.
  const Log repaints = {"repaint 0..0", "repaint 50..57", "repaint 66..67"};
  for (const EndCase& c : EndCases()) {
    SCOPED_TRACE(c.name);
    SessionRig s;
    if (c.modem) {
      s.CallModem();
    } else {
      s.OpenDirectLink();
    }
    ASSERT_TRUE(s.rig.signals.connect.IsSet());
    s.OpenLiveSession();
    // Guards the checks below: had no session been open, they could pass without an end taking
    // place.
    ASSERT_TRUE(s.rig.signals.remConn.IsSet());
    // Drops the repaints made while opening, so those found below come from the end alone.
    s.rig.controls.ClearLog();
    const std::string label = s.rig.controls.Text(ctl::kAddressLabel);

    c.end(s);

    EXPECT_FALSE(s.rig.signals.remConn.IsSet());
    const Log log = s.rig.controls.Log();
    // Each repaint must appear, but their order is free and other entries may stand between them.
    for (const std::string& repaint : repaints) {
      EXPECT_NE(std::find(log.begin(), log.end(), repaint), log.end()) << repaint;
    }
    EXPECT_EQ(s.rig.controls.Text(ctl::kAddressLabel), label) << "the label keeps its text";
    std::vector<int> controls = {ctl::kAddressLabel, ctl::kFailureIndicator, ctl::kMainsIndicator};
    for (int v = ctl::kFirstValveLabel; v <= ctl::kLastValveLabel; ++v) controls.push_back(v);
    // The test has not reset the failure, mains or valve states itself, so the answers must follow
    // from the session being over.
    for (const int control : controls) {
      const ColourAnswer answer = s.rig.terminal.Colours(ColourRequest::Static, control);
      EXPECT_EQ(answer.text, colours::kBlack) << control;
      EXPECT_EQ(answer.fill, Fill::FaceGrey) << control;
    }
  }
}

}  // namespace
