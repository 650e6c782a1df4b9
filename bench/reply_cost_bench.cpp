// What one request and one reply cost the program beyond their bytes:
//   - heap allocations per request while it is queued, taken, framed and
//     completed, and per reply while it is decoded (the link's own work);
//   - cross-thread calls per reply: how often the poll thread waits for the
//     interface thread while a reply of each kind is handled (the terminal's
//     handlers on the fake controls, called from a second thread).
// Prints figures; asserts nothing.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "fakes/std_seams.h"
#include "fakes/terminal_rig.h"
#include "link/frame_codec.h"
#include "link/measurement_replies.h"
#include "link/request_catalogue.h"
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

// A reply of `kind` with a good checksum, as the simulator gives it.
std::vector<std::uint8_t> ReplyOf(RequestKind kind) {
  const std::uint32_t length = ExpectedReplyLength(kind);
  std::vector<std::uint8_t> reply(length, 0);
  reply[0] = 0x01;
  for (std::uint32_t i = 3; i + 2 < length; ++i) reply[i] = static_cast<std::uint8_t>(0x40 + i % 7);
  const std::uint16_t crc = FrameCrc(reply.data(), length - 2);
  reply[length - 2] = static_cast<std::uint8_t>(crc >> 8);
  reply[length - 1] = static_cast<std::uint8_t>(crc);
  return reply;
}

void AllocationsPerRequest() {
  StdQueueLock lock;
  RequestQueue queue{lock};
  TestSources sources;
  sources.SetAddress("01");
  for (const int control : {35, 36, 37, 38, 39, 100, 104, 135, 137})
    sources.SetText(control, "12.5");
  constexpr int kRequests = 100000;
  allocations = 0;
  counting = true;
  for (int i = 0; i < kRequests; ++i) {
    EnqueueRequest(queue, sources, static_cast<RequestKind>(1 + i % kRequestKindCount), 1, 0);
    TakenRequest taken{};
    bool any = false;
    {
      QueueLockGuard guard(queue.lock);
      any = TakeNextRequest(queue, taken);
    }
    if (any) CompleteRequest(queue, taken);
  }
  counting = false;
  std::printf("allocations per request (queue, frame, take, complete): %.3f over %d requests\n",
              static_cast<double>(allocations.load()) / kRequests, kRequests);

  const std::vector<std::uint8_t> measurements = ReplyOf(RequestKind::ReadMeasurements);
  const std::vector<std::uint8_t> power = ReplyOf(RequestKind::ReadPowerStatus);
  allocations = 0;
  counting = true;
  for (int i = 0; i < kRequests; ++i) {
    Measurements m;
    PowerStatus p;
    DecodeMeasurements(measurements.data(), static_cast<std::uint32_t>(measurements.size()), &m);
    DecodePowerStatus(power.data(), static_cast<std::uint32_t>(power.size()), &p);
    ReplyChecksumValid(measurements.data(), measurements.size());
  }
  counting = false;
  std::printf("allocations per reply (checksum and decode): %.3f over %d replies\n",
              static_cast<double>(allocations.load()) / kRequests, kRequests);
}

void CrossThreadCallsPerReply() {
  std::printf("cross-thread calls per reply, by kind (handled on a second thread):\n");
  for (int code = 1; code <= kRequestKindCount; ++code) {
    const auto kind = static_cast<RequestKind>(code);
    TerminalRig rig;
    rig.StartUp();
    rig.OpenSession();
    const std::vector<std::uint8_t> reply = ReplyOf(kind);
    constexpr int kReplies = 20;
    const int before = rig.controls.CrossThreadCalls();
    std::thread poll([&] {
      for (int i = 0; i < kReplies; ++i) {
        rig.HandReply(kind, reply.data(), static_cast<std::uint32_t>(reply.size()));
      }
    });
    poll.join();
    const double calls = static_cast<double>(rig.controls.CrossThreadCalls() - before) / kReplies;
    std::printf("  kind %2d: %.2f\n", code, calls);
  }
}

}  // namespace

void* operator new(std::size_t size) {
  return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
  return CountedAllocation(size);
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

int main() {
  AllocationsPerRequest();
  CrossThreadCallsPerReply();
  return 0;
}
