// The real pauses: a stop wakes a sleeping pause at once, and the poll thread
// waiting for a link ends in order.
#include "link/thread_pauses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "link/link_handle.h"
#include "fakes/recording_poll_events.h"
#include "fakes/scripted_serial.h"
#include "fakes/std_seams.h"
#include "link/poll_thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// Pause returns true when its time runs out and false when a stop cuts it short. The ten-second
// bound lies far below the 60000 ms asked for, yet leaves room for a slow machine. The stop stays
// set, so the last call returns at once.
TEST(ThreadPausesTest, PauseSleepsUntilAStopWakesItAndLaterPausesReturnAtOnce) {
  ThreadPauses pauses;
  EXPECT_TRUE(pauses.Pause(1));
  EXPECT_FALSE(pauses.StopRequested());

  const auto start = Clock::now();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pauses.RequestStop();
  });
  EXPECT_FALSE(pauses.Pause(60000));
  stopper.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(pauses.StopRequested());
  EXPECT_FALSE(pauses.Pause(60000));
}

// Covers a notification sent before the wait and one sent, after a short delay, from another
// thread. WaitForWork returns true for work and false for a stop.
TEST(ThreadPausesTest, WaitForWorkKeepsANotificationUntilTheWaitAndEndsOnStop) {
  ThreadPauses pauses;
  pauses.Notify();  // before the wait: not lost
  EXPECT_TRUE(pauses.WaitForWork());
  std::thread notifier([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pauses.Notify();
  });
  EXPECT_TRUE(pauses.WaitForWork());
  notifier.join();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pauses.RequestStop();
  });
  EXPECT_FALSE(pauses.WaitForWork());
  stopper.join();
  pauses.Notify();
  EXPECT_FALSE(pauses.WaitForWork()) << "a stop outlasts later notifications";
}

// The link is given no open port, so the poll thread has nothing to talk to and only the stop can
// end it. The recorded serial operations are read after the join, when the thread can no longer
// add to them.
TEST(ThreadPausesTest, PollThreadWaitingForALinkEndsOnStop) {
  VirtualClock clock;
  ScriptedSerial serial(clock);
  LinkHandle link(serial);
  StdQueueLock lock;
  RequestQueue queue(lock);
  TestSignals signals;
  ThreadPauses pauses;
  RecordingPollEvents events;
  PollThreadContext context{queue, signals.shared, link, pauses, events};

  std::thread poll([&] { RunPollThread(context); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  pauses.RequestStop();
  poll.join();
  EXPECT_TRUE(serial.ops.empty());
}

}  // namespace
