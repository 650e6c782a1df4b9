// The real stop: a stop wakes a sleeping pause of the clock at once, and
// the poll thread waiting for a link ends in order.
#include "link/thread_stop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fakes/recording_poll_events.h"
#include "fakes/scripted_serial.h"
#include "fakes/std_seams.h"
#include "link/link_handle.h"
#include "link/poll_thread.h"
#include "posix/clock_posix.h"

namespace {

using Steady = std::chrono::steady_clock;

TEST(ThreadStopTest, PauseSleepsUntilAStopWakesItAndLaterPausesReturnAtOnce) {
  PosixClock clock;
  ThreadStop stop;
  // True means the pause ran its full length and false that a stop cut it short, so a caller can
  // tell the two apart from the result alone.
  EXPECT_TRUE(clock.Pause(1, &stop));
  EXPECT_FALSE(stop.StopRequested());

  const auto start = Steady::now();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    stop.RequestStop();
  });
  EXPECT_FALSE(clock.Pause(60000, &stop));
  stopper.join();
  // The bound leaves a loaded machine ample room over the stopper's 30 ms, while a pause that
  // slept on regardless of the stop would exceed it.
  EXPECT_LT(Steady::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(stop.StopRequested());
  EXPECT_FALSE(clock.Pause(60000, &stop));
}

// A session's end: the cut holds from the moment the session number moves
// on, and the notification that follows wakes the sleep; a sleep begun
// after it returns at once. The stop is not asked for.
TEST(ThreadStopTest, ACutEndsASleepWhenItsSignalIsNotifiedAndLaterSleepsAtOnce) {
  struct SessionCut final : PauseCut {
    bool Cut() const override { return ended.load(); }
    std::atomic<bool> ended{false};
  } cut;
  ThreadStop stop;
  EXPECT_TRUE(stop.SleepUnlessCut(1, cut));
  std::thread ender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    cut.ended.store(true);
    stop.Notify();
  });
  EXPECT_FALSE(stop.SleepUnlessCut(60000, cut));
  ender.join();
  EXPECT_FALSE(stop.SleepUnlessCut(60000, cut));
  EXPECT_FALSE(stop.StopRequested());
}

TEST(ThreadStopTest, WaitForWorkKeepsANotificationUntilTheWaitAndEndsOnStop) {
  ThreadStop stop;
  stop.Notify();  // before the wait: not lost
  EXPECT_TRUE(stop.WaitForWork());
  std::thread notifier([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.Notify();
  });
  EXPECT_TRUE(stop.WaitForWork());
  notifier.join();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.RequestStop();
  });
  // The two waits above must each have used up their notification; one left over would make this
  // return true before the stopper runs.
  EXPECT_FALSE(stop.WaitForWork());
  stopper.join();
  stop.Notify();
  EXPECT_FALSE(stop.WaitForWork()) << "a stop outlasts later notifications";
}

TEST(ThreadStopTest, PollThreadWaitingForALinkEndsOnStop) {
  VirtualClock serialClock;
  ScriptedSerial serial(serialClock);
  LinkHandle link(serial);
  StdQueueLock lock;
  RequestQueue queue(lock);
  TestSignals signals;
  PosixClock clock;
  ThreadStop stop;
  RecordingPollEvents events;
  PollThreadContext context{queue, signals.shared, link, clock, stop, events};

  std::thread poll([&] { RunPollThread(context); });
  // Gives the thread time to reach its wait, so that the stop has to wake it and is not merely
  // found set on entry.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop.RequestStop();
  poll.join();
  // No link was opened, so the thread must have left the port alone. Reading ops without a lock
  // relies on the join above.
  EXPECT_TRUE(serial.ops.empty());
}

}  // namespace
