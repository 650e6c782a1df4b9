// The operator disconnects while the poll thread gives up on a request: both
// threads release the link and reset the panels at about the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "connection/lifecycle.h"
#include "fakes/terminal_rig.h"
#include "screen/control_indices.h"

namespace {

TEST(ReleaseRace, BothThreadsAtOnceReleaseEachResourceOnceAndEndWithoutALink) {
  TerminalRig rig;
  rig.StartUp();
  int expectedCloses = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(rig.link.Open("COM1"), DeviceOutcome::Ok);
    ConnectedSetup(rig.terminal.Connection());
    rig.terminal.Modem().call = 7;  // and a modem call on the link
    rig.terminal.Modem().callLive = true;
    EnqueueRequest(rig.queue, rig.terminal.Sources(), RequestKind::ReadRefs, 0, 0);
    const int hangUpsBefore = rig.dialler.hangUps;

    std::atomic<int> ready{0};
    std::thread poll([&] {
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      rig.terminal.LinkFailedOn(rig.link.Generation());
    });
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    rig.terminal.OnButtonClicked(ctl::kConnectButton);
    poll.join();

    ++expectedCloses;
    EXPECT_EQ(rig.serial.closes, expectedCloses);
    EXPECT_EQ(rig.dialler.hangUps, hangUpsBefore + 1);
    EXPECT_FALSE(rig.link.IsHeld());
    EXPECT_FALSE(rig.signals.connect.IsSet());
    EXPECT_EQ(WaitingRequests(rig.queue, RingId::Main), 0);
    EXPECT_EQ(rig.controls.Text(ctl::kConnectButton), "Установить соединение");
    EXPECT_FALSE(rig.controls.Pushed(ctl::kConnectButton));
    EXPECT_EQ(rig.controls.Focus(), ctl::kConnectButton);
    EXPECT_FALSE(rig.controls.Enabled(ctl::kSelectDeviceButton));
  }
}

}  // namespace
