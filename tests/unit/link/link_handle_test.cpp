// The link handle: held state, one close per open, a release during a pinned
// read that closes before it returns, the generations, and two releases at once.
#include "link/link_handle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A device whose Read blocks until AbortPending or until the test lets it go.
class BlockingDevice final : public SerialDevice {
 public:
  // Failed opens are counted too, so the count tells whether the handle reached the device at all.
  DeviceOutcome Open(const char*) override {
    ++opens;
    open_ = openSucceeds.load();
    return open_ ? DeviceOutcome::Ok : DeviceOutcome::Busy;
  }
  DeviceOutcome ApplyLineSettings() override { return DeviceOutcome::Ok; }
  DeviceOutcome ApplyTimeouts(const LinkTimeouts&) override { return DeviceOutcome::Ok; }
  void FlushAndPurge() override {}
  bool Write(const std::uint8_t*, std::uint32_t) override { return true; }
  // Both flags that end the wait are sticky: an abort that comes before the read ends it at once,
  // and after LetGo no read blocks. If both are set the abort wins and the read reports failure.
  bool Read(std::uint8_t*, std::uint32_t, std::uint32_t* got) override {
    *got = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    reading_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return aborted_ || letGo_; });
    reading_ = false;
    return !aborted_;
  }
  void AbortPending() override {
    ++aborts;
    std::lock_guard<std::mutex> guard(mutex_);
    aborted_ = true;
    changed_.notify_all();
  }
  // Without this call a single abort would make every later read fail, since nothing else resets
  // the flag.
  void ClearAbort() override {
    ++clears;
    std::lock_guard<std::mutex> guard(mutex_);
    aborted_ = false;
  }
  // The check on open_ catches a second close at the place where it happens, besides the count the
  // tests compare.
  void Close() override {
    ++closes;
    EXPECT_TRUE(open_) << "closed twice";
    open_ = false;
  }
  bool IsOpen() const override { return open_; }

  // reading_ is set under the mutex, and Read gives the mutex up only by waiting. When this
  // returns, the read is therefore truly blocked and its Use is in place.
  void WaitUntilReading() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return reading_; });
  }
  void LetGo() {
    std::lock_guard<std::mutex> guard(mutex_);
    letGo_ = true;
    changed_.notify_all();
  }

  std::atomic<bool> openSucceeds{true};
  // Atomic because the test's thread reads them while another thread may be calling the device.
  std::atomic<int> opens{0}, closes{0}, aborts{0}, clears{0};

 private:
  std::atomic<bool> open_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reading_ = false, aborted_ = false, letGo_ = false;
};

TEST(LinkHandleTest, OpenReleaseAndReleaseAgainCloseExactlyOnce) {
  BlockingDevice device;
  LinkHandle link(device);
  EXPECT_FALSE(link.IsHeld());
  link.Release();  // not held: nothing
  EXPECT_EQ(device.closes, 0);

  ASSERT_EQ(link.Open("COM1"), DeviceOutcome::Ok);
  EXPECT_TRUE(link.IsHeld());
  // Refusing here keeps one close per open: opening over a held link would leave two opens for a
  // single close.
  EXPECT_NE(link.Open("COM1"), DeviceOutcome::Ok) << "a held link is not opened over";
  link.Release();
  link.Release();
  EXPECT_FALSE(link.IsHeld());
  EXPECT_EQ(device.closes, 1);
  // No step was using the device, so the releases had nothing to abort.
  EXPECT_EQ(device.aborts, 0);

  EXPECT_EQ(link.Open("COM1"), DeviceOutcome::Ok) << "a released port opens again";
  link.Release();
  EXPECT_EQ(device.closes, 2);
}

TEST(LinkHandleTest, FailedOpenHoldsNothingAndUsePinsNothingWithoutLink) {
  BlockingDevice device;
  device.openSucceeds = false;
  LinkHandle link(device);
  EXPECT_NE(link.Open("COM2"), DeviceOutcome::Ok);
  EXPECT_FALSE(link.IsHeld());
  // A Use may be made without a link, but it then converts to false, and callers test it before
  // they reach for the device.
  LinkHandle::Use use(link);
  EXPECT_FALSE(use);
}

TEST(LinkHandleTest, ReleaseDuringAReadAbortsItAndTheEndOfTheUseCloses) {
  BlockingDevice device;
  LinkHandle link(device);
  ASSERT_EQ(link.Open("COM1"), DeviceOutcome::Ok);
  // Starts as true, so the false expected below can only come from the aborted read.
  std::atomic<bool> readResult{true};
  std::thread poll([&] {
    LinkHandle::Use use(link);
    ASSERT_TRUE(use);
    std::uint8_t buffer[8];
    std::uint32_t got = 0;
    readResult = use->Read(buffer, sizeof buffer, &got);
  });
  // Without this wait the release could come before the thread has its Use, and there would be no
  // read to abort.
  device.WaitUntilReading();
  link.Release();
  EXPECT_FALSE(link.IsHeld()) << "marked not held at once";
  poll.join();
  EXPECT_FALSE(readResult);
  EXPECT_EQ(device.aborts, 1);
  EXPECT_EQ(device.closes, 1);
  LinkHandle::Use later(link);
  EXPECT_FALSE(later);
}

// A session's end: the read in progress ends at once, the link stays held
// and serves the next step; with no step under way, or for another
// generation, nothing is aborted.
TEST(LinkHandleTest, AbortStepEndsTheReadInProgressAndTheLinkServesTheNextStep) {
  BlockingDevice device;
  LinkHandle link(device);
  ASSERT_EQ(link.Open("COM1"), DeviceOutcome::Ok);
  // Neither call may touch the device: the first names the right generation but finds no step, the
  // second names one that does not exist yet.
  link.AbortStep(link.Generation());
  link.AbortStep(link.Generation() + 1);
  EXPECT_EQ(device.aborts, 0) << "no step under way";
  std::atomic<bool> readResult{true};
  std::thread poll([&] {
    LinkHandle::Use use(link);
    std::uint8_t buffer[8];
    std::uint32_t got = 0;
    readResult = use && use->Read(buffer, sizeof buffer, &got);
  });
  device.WaitUntilReading();
  link.AbortStep(link.Generation());
  poll.join();
  EXPECT_FALSE(readResult);
  EXPECT_EQ(device.aborts, 1);
  // The abort flag has to be cleared when the aborted step ends. Left set, it would fail the next
  // step, although that one has nothing to do with the session that ended.
  EXPECT_EQ(device.clears, 1) << "the abort outlived its step";
  EXPECT_TRUE(link.IsHeld());
  EXPECT_EQ(device.closes, 0);
  // Lets the next read return by itself. Its true result then shows that no abort was left over.
  device.LetGo();
  LinkHandle::Use next(link);
  ASSERT_TRUE(next);
  std::uint8_t buffer[8];
  std::uint32_t got = 0;
  EXPECT_TRUE(next->Read(buffer, sizeof buffer, &got));
}

TEST(LinkHandleTest, ReleaseClosesBeforeItReturnsSoThatOpenNeverWaits) {
  BlockingDevice device;
  LinkHandle link(device);
  ASSERT_EQ(link.Open("COM1"), DeviceOutcome::Ok);
  std::thread poll([&] {
    LinkHandle::Use use(link);
    std::uint8_t buffer[8];
    std::uint32_t got = 0;
    use->Read(buffer, sizeof buffer, &got);
  });
  device.WaitUntilReading();
  link.Release();  // aborts the read and waits for it to hand the device back
  // Checked before the join, so the close is known to have happened during the release and not
  // merely by the end of the thread.
  EXPECT_EQ(device.closes, 1) << "closed before the release returned";
  EXPECT_EQ(link.Open("COM1"), DeviceOutcome::Ok);
  poll.join();
  EXPECT_EQ(device.opens, 2);
  link.Release();
}

TEST(LinkHandleTest, AStepThatOutlastsItsAbortKeepsTheCloseAndOpenFailsInsteadOfWaiting) {
  BlockingDevice device;
  LinkHandle link(device);
  ASSERT_EQ(link.Open("COM1"), DeviceOutcome::Ok);
  std::mutex mutex;
  std::condition_variable changed;
  bool pinned = false, letGo = false;
  // This thread holds its Use while waiting on the test's own condition and not in the device's
  // Read, so AbortPending cannot wake it.
  std::thread stuck([&] {
    LinkHandle::Use use(link);  // a step that ignores the abort
    std::unique_lock<std::mutex> lock(mutex);
    pinned = true;
    changed.notify_all();
    changed.wait(lock, [&] { return letGo; });
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return pinned; });
  }
  link.Release();  // gives up waiting after its bound
  EXPECT_FALSE(link.IsHeld());
  EXPECT_EQ(device.closes, 0);
  EXPECT_NE(link.Open("COM1"), DeviceOutcome::Ok) << "the device is not back yet";
  // The refused open did not reach the device, which the stuck step still holds.
  EXPECT_EQ(device.opens, 1);
  {
    std::lock_guard<std::mutex> guard(mutex);
    letGo = true;
    changed.notify_all();
  }
  // The Use ends with the thread, so after the join the close that was left to it has been done
  // and the port can be opened again.
  stuck.join();
  EXPECT_EQ(device.closes, 1) << "the end of the step closed it";
  EXPECT_EQ(link.Open("COM1"), DeviceOutcome::Ok);
  link.Release();
}

TEST(LinkHandleTest, EachOpenIsANewGenerationAndAnOldOneNeitherPinsNorReleasesTheNewLink) {
  BlockingDevice device;
  LinkHandle link(device);
  // Before the first open the generation is the reserved value that stands for no link.
  EXPECT_EQ(link.Generation(), LinkHandle::kNoGeneration);
  ASSERT_EQ(link.Open("COM1"), DeviceOutcome::Ok);
  const std::uint32_t first = link.Generation();
  EXPECT_TRUE(link.Serves(first));
  link.Release();
  EXPECT_FALSE(link.Serves(first));
  // True means that this generation is no longer held, not that this call released it. A caller
  // that comes second still learns that its link is the latest one.
  EXPECT_TRUE(link.ReleaseIf(first)) << "still the latest generation, already released";
  ASSERT_EQ(link.Open("COM1"), DeviceOutcome::Ok);
  const std::uint32_t second = link.Generation();
  EXPECT_NE(first, second);
  {
    // A Use that names a generation pins only that one, so work left from the first link cannot
    // reach the device of the second.
    LinkHandle::Use old(link, first);
    EXPECT_FALSE(old);
    LinkHandle::Use current(link, second);
    EXPECT_TRUE(current);
  }
  // False, and the new link stays held: a late failure report about the old link must not close
  // its successor.
  EXPECT_FALSE(link.ReleaseIf(first));
  EXPECT_TRUE(link.IsHeld());
  EXPECT_TRUE(link.ReleaseIf(second));
  EXPECT_FALSE(link.IsHeld());
  EXPECT_EQ(device.closes, 2);
}

TEST(LinkHandleTest, TwoThreadsReleasingAtOnceCloseOnce) {
  BlockingDevice device;
  LinkHandle link(device);
  // Many rounds, because the order in which the threads meet differs from one to the next.
  for (int round = 1; round <= 200; ++round) {
    ASSERT_EQ(link.Open("COM1"), DeviceOutcome::Ok);
    std::atomic<bool> go{false};
    auto release = [&] {
      while (!go) std::this_thread::yield();
      link.Release();
    };
    std::thread a(release), b(release);
    {
      // The pin is taken before the two threads are let go and ends right after, so the last to
      // leave may be either release or this Use. Whichever it is, the device must be closed once.
      LinkHandle::Use use(link);  // a pin that ends while the two release
      go = true;
    }
    a.join();
    b.join();
    // One close for each open so far. It stands after both joins, because a failed ASSERT returns
    // from the test, and destroying a thread that is not joined would end the program.
    ASSERT_EQ(device.closes, round);
  }
}

}  // namespace
