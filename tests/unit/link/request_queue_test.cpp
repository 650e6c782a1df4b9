/*
 * Drives the request queue from a single thread, so that the order of queueing, taking, completing
 * and flushing is fixed in each test. A request is queued as a finished frame in one of two rings,
 * taken under the lock, and leaves its ring only when it is completed. The tests pin down the
 * capacity and wrap-around of the rings, the precedence of the main ring, and what a completion
 * may do after a flush has come in between.
 */
#include "link/request_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fakes/std_seams.h"

namespace {

// GoogleTest builds a new fixture for every test, so a test starts with empty rings whose indexes
// are at their first slots. The slot numbers expected below depend on that.
class RequestQueueTest : public ::testing::Test {
 protected:
  void Enqueue(RequestKind kind, std::uint8_t first = 0, std::uint8_t second = 0) {
    EnqueueRequest(queue_, sources_, kind, first, second);
  }
  // TakeNextRequest is called with the lock held by the caller. The guard ends with this method,
  // so the lock is free again before CompleteRequest is called.
  bool Take(TakenRequest& taken) {
    const QueueLockGuard guard(lock_);
    return TakeNextRequest(queue_, taken);
  }
  // Takes and completes requests until the queue is empty; their kinds in order.
  std::vector<RequestKind> ServeAll() {
    std::vector<RequestKind> kinds;
    TakenRequest taken;
    // The loop ends only because each request is completed: taking alone would return the same one
    // again.
    while (Take(taken)) {
      kinds.push_back(taken.request.kind);
      CompleteRequest(queue_, taken);
    }
    return kinds;
  }

  // Must stay declared before queue_, which is built from it; members are initialised in order of
  // declaration.
  StdQueueLock lock_;
  RequestQueue queue_{lock_};
  TestSources sources_;
};

using K = RequestKind;

// The codes 1 to 10 all go to the main ring and fill it. The eleventh request is dropped silently
// and displaces none of the ten, which come out in the order they were queued.
TEST_F(RequestQueueTest, TenWaitAndTheEleventhIsDropped) {
  std::vector<RequestKind> queued;
  for (int code = 1; code <= 10; ++code) {
    queued.push_back(static_cast<RequestKind>(code));
    Enqueue(queued.back());
  }
  Enqueue(K::ReadFilterSettings);
  EXPECT_EQ(WaitingRequests(queue_, RingId::Main), 10);
  EXPECT_EQ(WaitingRequests(queue_, RingId::Deferred), 0);
  EXPECT_EQ(ServeAll(), queued);
  TakenRequest taken;
  EXPECT_FALSE(Take(taken));
}

// A ring has eleven slots although at most ten requests wait in it. The main ring uses slots 11 to
// 21 and the deferred ring 0 to 10, so the twelfth request is back at 11 or 0. Completing each
// request at once keeps the ring from filling up.
TEST_F(RequestQueueTest, RingsContinueAtTheirFirstSlotAfterPositionTen) {
  const struct {
    RequestKind kind;
    std::uint32_t firstSlot;
  } rings[] = {{K::ReadRefs, 11}, {K::WriteFilterSettings, 0}};
  for (const auto& ring : rings) {
    std::vector<std::uint32_t> slots;
    for (int request = 0; request < 12; ++request) {
      Enqueue(ring.kind);
      TakenRequest taken;
      ASSERT_TRUE(Take(taken));
      slots.push_back(taken.slot);
      CompleteRequest(queue_, taken);
    }
    EXPECT_EQ(slots.front(), ring.firstSlot);
    EXPECT_EQ(slots[10], ring.firstSlot + 10);
    EXPECT_EQ(slots[11], ring.firstSlot) << "the twelfth request lands in the first slot again";
  }
}

// The ring is chosen anew at each take. ReadMeasurements therefore overtakes WriteFilterSettings,
// although it was queued later.
TEST_F(RequestQueueTest, DeferredRingWaitsUntilMainRingRunsEmpty) {
  Enqueue(K::WriteParameters);
  Enqueue(K::WriteFilterSettings);
  TakenRequest taken;
  ASSERT_TRUE(Take(taken));
  EXPECT_EQ(taken.request.kind, K::WriteParameters);
  EXPECT_EQ(taken.ring, RingId::Main);
  Enqueue(K::ReadMeasurements);  // enters MainRing while the 13 is served
  CompleteRequest(queue_, taken);
  EXPECT_EQ(ServeAll(), (std::vector<RequestKind>{K::ReadMeasurements, K::WriteFilterSettings}));
}

// The rings fill independently: in the eleventh round both requests are dropped, and ten remain in
// each.
TEST_F(RequestQueueTest, TenWaitInEachRingAtOnce) {
  for (int i = 0; i < 11; ++i) {
    Enqueue(K::WriteFilterSettings);
    Enqueue(K::ReadPowerStatus);
  }
  EXPECT_EQ(WaitingRequests(queue_, RingId::Main), 10);
  EXPECT_EQ(WaitingRequests(queue_, RingId::Deferred), 10);
  std::vector<RequestKind> expected(10, K::ReadPowerStatus);
  expected.insert(expected.end(), 10, K::WriteFilterSettings);
  EXPECT_EQ(ServeAll(), expected);
}

// The flush has already emptied both rings. If the completion still advanced the read index, it
// would pass the write index and the ring would appear to hold requests again.
TEST_F(RequestQueueTest, RequestFlushedWhileServedIsNotCompleted) {
  Enqueue(K::ReadMeasurements);
  Enqueue(K::ReadRefs);
  Enqueue(K::WriteFilterSettings);
  TakenRequest taken;
  ASSERT_TRUE(Take(taken));
  FlushRequests(queue_);
  CompleteRequest(queue_, taken);
  EXPECT_EQ(WaitingRequests(queue_, RingId::Main), 0);
  EXPECT_EQ(WaitingRequests(queue_, RingId::Deferred), 0);
  EXPECT_FALSE(Take(taken));
}

// The flush moves the read index from 0 to 2, where RemoteConnect is then queued. Completing the
// request taken from position 0 must not advance the index past it.
TEST_F(RequestQueueTest, RequestQueuedAfterAFlushIsNotSkipped) {
  Enqueue(K::ReadMeasurements);
  Enqueue(K::ReadRefs);
  TakenRequest taken;
  ASSERT_TRUE(Take(taken));
  {
    const QueueLockGuard guard(lock_);  // as the poll thread flushes
    FlushRequestsLocked(queue_);
  }
  Enqueue(K::RemoteConnect);
  CompleteRequest(queue_, taken);  // the served request ends after the flush
  EXPECT_EQ(ServeAll(), std::vector<RequestKind>{K::RemoteConnect});
}

// After the second flush the read index equals the position of the served request again, so
// comparing positions cannot tell that the request was flushed. RemoteConnect now sits in that
// same slot and must survive the late completion.
TEST_F(RequestQueueTest, FlushesThatBringTheReadIndexBackStillKeepLaterRequests) {
  Enqueue(K::ReadMeasurements);  // position 0
  TakenRequest taken;
  ASSERT_TRUE(Take(taken));
  FlushRequests(queue_);
  for (int i = 0; i < 10; ++i) Enqueue(K::ReadRefs);  // the write index wraps to 0
  FlushRequests(queue_);                              // read index 0, the served slot's own
  Enqueue(K::RemoteConnect);
  CompleteRequest(queue_, taken);
  EXPECT_EQ(ServeAll(), std::vector<RequestKind>{K::RemoteConnect});
}

// The first value starts at byte 7, after address, function, start register, register count and
// byte count. Had the frame been built only when taken, it would start with 02 and hold 9.0. Its
// 17 bytes are 7 of header, 8 of values and 2 of checksum.
TEST_F(RequestQueueTest, FrameKeepsTheValuesOfTheMomentItWasQueued) {
  sources_.SetAddress("01");
  sources_.SetText(35, "1.0");
  sources_.SetText(36, "2.5");
  Enqueue(K::WritePaRefs);
  sources_.SetAddress("02");
  sources_.SetText(35, "9.0");
  TakenRequest taken;
  ASSERT_TRUE(Take(taken));
  EXPECT_EQ(taken.request.frame[0], 0x01);
  EXPECT_EQ(taken.request.frame[9], 0x3F);  // 1.0 is 00 00 3F 80
  EXPECT_EQ(taken.request.frame[10], 0x80);
  EXPECT_EQ(taken.request.frameLength, 17u);
  EXPECT_EQ(taken.request.replyLength, 8u);
}

TEST_F(RequestQueueTest, TakingLeavesTheRequestWaitingUntilCompleted) {
  Enqueue(K::ReadRefs);
  TakenRequest first;
  TakenRequest again;
  ASSERT_TRUE(Take(first));
  ASSERT_TRUE(Take(again));
  EXPECT_EQ(first.slot, again.slot);
  EXPECT_EQ(WaitingRequests(queue_, RingId::Main), 1);
  CompleteRequest(queue_, first);
  EXPECT_EQ(WaitingRequests(queue_, RingId::Main), 0);
}

TEST_F(RequestQueueTest, KindsOutsideTheCatalogueAreAProgrammingError) {
  // In this style the child process runs the test program afresh instead of continuing from a
  // plain fork, which matters when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int code : {0, 17, 255}) {
    EXPECT_DEBUG_DEATH(Enqueue(static_cast<RequestKind>(code)), "IsValidRequestKind");
  }
  // Without assertions the request is dropped.
  EXPECT_EQ(WaitingRequests(queue_, RingId::Main), 0);
  // Holds in both builds: with assertions the call runs in a child process and cannot change this
  // queue, and without them it runs right here.
  EXPECT_EQ(WaitingRequests(queue_, RingId::Deferred), 0);
}

}  // namespace
