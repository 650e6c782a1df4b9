#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "fakes/std_seams.h"
#include "link/request_queue.h"

namespace {

// Two producers queue valve commands tagged with their number and a running
// sequence byte, plus filter writes into DeferredRing; one consumer serves
// them. Each producer keeps at most five requests of its own outstanding, so
// no ring ever fills and every request must be served exactly once, in the
// order its producer queued it.
constexpr int kRequestsPerProducer = 20000;
constexpr int kMaxOutstanding = 5;

struct Producer {
  std::uint8_t tag;
  std::atomic<int> outstandingMain{0};
  std::atomic<int> outstandingDeferred{0};
};

void Produce(RequestQueue& queue, const RequestSources& sources, Producer& producer) {
  for (int i = 0; i < kRequestsPerProducer; ++i) {
    const bool deferred = producer.tag == 2 && i % 4 == 0;
    std::atomic<int>& outstanding =
        deferred ? producer.outstandingDeferred : producer.outstandingMain;
    while (outstanding.load() >= kMaxOutstanding) std::this_thread::yield();
    ++outstanding;
    if (deferred) {
      EnqueueRequest(queue, sources, RequestKind::WriteFilterSettings, 0, 0);
    } else {
      EnqueueRequest(queue, sources, RequestKind::WriteValve, producer.tag,
                     static_cast<std::uint8_t>(i));
    }
  }
}

TEST(RequestQueueThreads, TwoProducersAndOneConsumerLoseNothing) {
  StdQueueLock lock;
  RequestQueue queue{lock};
  TestSources sources;
  Producer producers[2];
  producers[0].tag = 1;
  producers[1].tag = 2;

  int served = 0;
  int servedDeferred = 0;
  int framesBroken = 0;
  int outOfOrder = 0;
  std::uint8_t nextSequence[2] = {0, 1};  // the second producer starts with a filter write
  std::thread consumer([&] {
    while (served < 2 * kRequestsPerProducer) {
      TakenRequest taken;
      bool got = false;
      {
        const QueueLockGuard guard(lock);
        got = TakeNextRequest(queue, taken);
      }
      if (!got) {
        std::this_thread::yield();
        continue;
      }
      const RequestSlot& request = taken.request;
      if (!ReplyChecksumValid(request.frame, request.frameLength)) ++framesBroken;
      if (request.kind == RequestKind::WriteFilterSettings) {
        ++servedDeferred;
        CompleteRequest(queue, taken);
        --producers[1].outstandingDeferred;
      } else {
        const int p = request.frame[3] - 1;  // the coil address carries the tag
        if (p != 0 && p != 1) {
          ++framesBroken;
          CompleteRequest(queue, taken);
          continue;
        }
        if (request.frame[4] != nextSequence[p]) ++outOfOrder;
        nextSequence[p] = static_cast<std::uint8_t>(request.frame[4] + 1);
        if (p == 1 && nextSequence[p] % 4 == 0) ++nextSequence[p];  // skips the deferred ones
        CompleteRequest(queue, taken);
        --producers[p].outstandingMain;
      }
      ++served;
    }
  });
  std::thread first(Produce, std::ref(queue), std::cref(sources), std::ref(producers[0]));
  std::thread second(Produce, std::ref(queue), std::cref(sources), std::ref(producers[1]));
  first.join();
  second.join();
  consumer.join();

  EXPECT_EQ(served, 2 * kRequestsPerProducer);
  EXPECT_EQ(servedDeferred, kRequestsPerProducer / 4);
  EXPECT_EQ(framesBroken, 0);
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_EQ(WaitingRequests(queue, RingId::Main), 0);
  EXPECT_EQ(WaitingRequests(queue, RingId::Deferred), 0);
}

}  // namespace
