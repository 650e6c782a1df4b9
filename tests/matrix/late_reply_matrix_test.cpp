// Late replies in the fault matrix's rig: every reply kind is delayed by the
// simulator and, while it is on its way, the operator ends the session or
// tears the link down. Whatever the reply is, the window it arrives at stays
// as the operator left it: nothing enabled, opened, shown or ended. Then the
// session comes back, and the next kind is tried.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "matrix/matrix_rig.h"
#include "screen/control_indices.h"

namespace {

using namespace std::chrono_literals;

constexpr int kDelayMs = 1500;
// Long enough for the request to be written (50 ms, the write, 200 ms).
constexpr auto kUntilWritten = 450ms;

enum class Moment { SessionEnded, LinkTornDown };

// Every control's text, look and state, and the pending changes.
struct WindowState {
  std::vector<std::string> texts;
  std::vector<bool> enabled;
  std::vector<bool> visible;
  std::vector<bool> pushed;
  std::vector<bool> pending;
  std::size_t boxes;
};

WindowState StateOf(MatrixRig& rig) {
  WindowState state;
  for (int control = 0; control < kControlCount; ++control) {
    state.texts.push_back(rig.controls.Text(control));
    state.enabled.push_back(rig.controls.Enabled(control));
    state.visible.push_back(rig.controls.IsVisible(control));
    state.pushed.push_back(rig.controls.Pushed(control));
  }
  TestSignals& s = rig.signals;
  state.pending = {s.connect.IsSet(), s.remConn.IsSet(),  s.paRefCh.IsSet(), s.qaRefCh.IsSet(),
                   s.qmRefCh.IsSet(), s.regimeCh.IsSet(), s.valveCh.IsSet()};
  state.boxes = rig.controls.MessageBoxes().size();
  return state;
}

bool Seen(const std::vector<MatrixEvent>& events, MatrixEvent::Type type, RequestKind kind) {
  for (const MatrixEvent& e : events) {
    if (e.type == type && (type != MatrixEvent::Reply || e.kind == kind)) return true;
  }
  return false;
}

// The request's end: its late reply handed on (a RemoteConnect, which no
// session's end cuts), an attempt discarded (a session's end cuts the wait
// for the reply short), or its final failure (a teardown aborts the read).
bool RequestEnded(const std::vector<MatrixEvent>& events, RequestKind kind) {
  for (const MatrixEvent& e : events) {
    if (e.type == MatrixEvent::Attempt && e.kind == kind &&
        e.outcome == AttemptOutcome::Discarded) {
      return true;
    }
  }
  return Seen(events, MatrixEvent::Reply, kind) || Seen(events, MatrixEvent::LinkFailed, kind) ||
         Seen(events, MatrixEvent::RemoteConnectFailed, kind);
}

TEST(LateReplyMatrix, EveryReplyKindLateAfterASessionEndOrATeardownLeavesTheWindowAlone) {
  if (!RegsimPeer::SocatAvailable()) GTEST_SKIP() << "socat is not installed";
  MatrixRig rig;
  std::string error;
  ASSERT_TRUE(rig.Start(RegsimPeer::RegsimPath(ORB_REGSIM_PATH), &error)) << error;
  ASSERT_TRUE(rig.OpenSession());
  const auto started = std::chrono::steady_clock::now();
  int tried = 0;
  int handedLate = 0;
  for (int code = 1; code <= kRequestKindCount; ++code) {
    const auto kind = static_cast<RequestKind>(code);
    for (const Moment moment : {Moment::SessionEnded, Moment::LinkTornDown}) {
      SCOPED_TRACE(std::to_string(code) +
                   (moment == Moment::SessionEnded ? ", session ended" : ", link torn down"));
      ASSERT_EQ(rig.Command("delay-next " + std::to_string(kDelayMs)).rfind("ok", 0), 0u);
      rig.events.Clear();
      rig.Enqueue(kind);
      std::this_thread::sleep_for(kUntilWritten);
      if (moment == Moment::SessionEnded) {
        rig.EndSession();
      } else {
        rig.TearDown();
      }
      const WindowState left = StateOf(rig);
      ASSERT_TRUE(rig.events.WaitUntil(
          [&](const std::vector<MatrixEvent>& seen) { return RequestEnded(seen, kind); }, 20s));
      ASSERT_TRUE(rig.WaitSimulatorIdle(10s));
      std::this_thread::sleep_for(100ms);  // the handler's step has run
      if (Seen(rig.events.Events(), MatrixEvent::Reply, kind)) ++handedLate;
      const WindowState after = StateOf(rig);
      for (int control = 0; control < kControlCount; ++control) {
        // A RemoteConnect whose link went away is shown as not answered.
        if (control == ctl::kAddressLabel && kind == RequestKind::RemoteConnect) continue;
        const auto c = static_cast<std::size_t>(control);
        EXPECT_EQ(after.texts[c], left.texts[c]) << "text of " << control;
        EXPECT_EQ(after.enabled[c], left.enabled[c]) << "enabled " << control;
        EXPECT_EQ(after.visible[c], left.visible[c]) << "visible " << control;
        EXPECT_EQ(after.pushed[c], left.pushed[c]) << "pushed " << control;
      }
      EXPECT_EQ(after.pending, left.pending);
      EXPECT_EQ(after.boxes, left.boxes) << "no box";
      ++tried;

      if (moment == Moment::SessionEnded) {
        ASSERT_TRUE(rig.ReopenSession());
      } else {
        ASSERT_TRUE(rig.OpenSession());
      }
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("late replies: %d cases in %.0f s, %d replies handed on after the moment\n", tried,
              seconds, handedLate);
}

}  // namespace
