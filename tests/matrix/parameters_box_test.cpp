// "Установка выполнена." is shown by the interface thread: while the box is
// up, the ticks under it (the modal loop's) keep queueing the periodic poll
// and the poll thread keeps serving it; no second box opens over the first.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "matrix/matrix_rig.h"
#include "screen/control_indices.h"

namespace {

using namespace std::chrono_literals;

int Count(const std::vector<MatrixEvent>& events, RequestKind kind) {
  int count = 0;
  for (const MatrixEvent& e : events) count += e.type == MatrixEvent::Reply && e.kind == kind;
  return count;
}

TEST(ParametersBoxTest, MeasurementsKeepComingWhileTheInterfaceThreadHoldsTheBox) {
  if (!RegsimPeer::SocatAvailable()) GTEST_SKIP() << "socat is not installed";
  MatrixRig rig;
  std::string error;
  ASSERT_TRUE(rig.Start(RegsimPeer::RegsimPath(ORB_REGSIM_PATH), &error)) << error;
  const std::string layoutText = rig.controls.Text(ctl::kFilterFactorField);
  ASSERT_TRUE(rig.OpenSession());
  // The session start's filter settings are shown (the last field they
  // fill), and their step has ended: "Установить" finds every field sendable.
  const auto filled = std::chrono::steady_clock::now() + 10s;
  while (rig.controls.Text(ctl::kFilterFactorField) == layoutText &&
         std::chrono::steady_clock::now() < filled) {
    std::this_thread::sleep_for(20ms);
  }
  std::this_thread::sleep_for(300ms);

  constexpr int kUnderTheBox = 3;
  int measuredUnderTheBox = -1;
  rig.controls.whileBoxUp = [&] {
    const int before = Count(rig.events.Events(), RequestKind::ReadMeasurements);
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    int now = before;
    while (now - before < kUnderTheBox && std::chrono::steady_clock::now() < giveUp) {
      rig.terminal.OnTimerTick();  // the modal loop takes the timer's messages
      std::this_thread::sleep_for(50ms);
      now = Count(rig.events.Events(), RequestKind::ReadMeasurements);
    }
    measuredUnderTheBox = now - before;
  };
  rig.events.Clear();
  rig.terminal.OnButtonClicked(ctl::kSetButton);  // "Установить"
  const auto giveUp = std::chrono::steady_clock::now() + 30s;
  while (rig.controls.MessageBoxes().empty() && std::chrono::steady_clock::now() < giveUp) {
    rig.terminal.OnTimerTick();
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(rig.controls.MessageBoxes().size(), 1u);
  EXPECT_EQ(rig.controls.MessageBoxes()[0].text, "Установка выполнена.");
  EXPECT_GE(measuredUnderTheBox, kUnderTheBox);
  EXPECT_TRUE(rig.signals.remConn.IsSet());
}

}  // namespace
