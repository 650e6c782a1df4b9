// Counts heap allocations while requests are queued and served: there must be
// none. Global operator new is replaced in this test program for that; it
// counts only while a measurement is running.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "fakes/std_seams.h"
#include "link/request_queue.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* CountedAllocation(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

void* operator new(std::size_t size) {
  return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
  return CountedAllocation(size);
}
// The non-throwing forms too, so that every allocation of this program, the
// standard library's temporary buffers included, is freed by the same pair.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocation(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocation(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}

namespace {

TEST(RequestQueueAllocations, NoneWhileRequestsAreQueuedAndServed) {
  StdQueueLock lock;
  RequestQueue queue{lock};
  TestSources sources;
  sources.SetAddress("1F");
  for (const int control : {35, 36, 100, 104, 135, 137}) sources.SetText(control, "12.5");

  counting = true;
  long servedCount = 0;
  for (int i = 0; i < 10000; ++i) {
    const auto kind = static_cast<RequestKind>(1 + i % kRequestKindCount);
    EnqueueRequest(queue, sources, kind, static_cast<std::uint8_t>(i), 255);
    if (i % 3 == 2) continue;  // let a few wait, so the rings also run full
    TakenRequest taken;
    bool got = false;
    {
      const QueueLockGuard guard(lock);
      got = TakeNextRequest(queue, taken);
    }
    if (got) {
      CompleteRequest(queue, taken);
      ++servedCount;
    }
    if (i % 1000 == 999) FlushRequests(queue);
  }
  counting = false;

  EXPECT_EQ(allocations.load(), 0);
  EXPECT_GT(servedCount, 6000);
}

TEST(RequestQueueAllocations, CounterSeesAnAllocation) {
  counting = true;
  auto* probe = new int(7);
  counting = false;
  delete probe;
  EXPECT_EQ(allocations.exchange(0), 1);
}

}  // namespace
