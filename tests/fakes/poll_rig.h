// The terminal side of a real link for the link tests and the benchmark: the
// POSIX port, the link handle, the queue and the poll thread with real
// pauses, and PollEvents that record from the poll thread and let the test
// wait for them. A final link failure runs the reset's part that matters
// here: both connection signals cleared and the queue flushed.
#pragma once
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "fakes/recording_poll_events.h"
#include "fakes/reply_kind_events.h"
#include "fakes/std_seams.h"
#include "link/link_handle.h"
#include "link/poll_thread.h"
#include "link/thread_stop.h"
#include "posix/clock_posix.h"
#include "posix/serial_port_posix.h"

class WaitablePollEvents final : public ReplyKindEvents {
 public:
  WaitablePollEvents(SharedSignals& signals, RequestQueue& queue)
      : signals_(signals), queue_(queue) {}

  void RemoteConnectFailed() override;
  void LinkFailedOn(std::uint32_t linkGeneration) override;

  // Waits until `done` holds (tested under the lock) or `timeout` passes.
  bool WaitUntil(const std::function<bool(const WaitablePollEvents&)>& done,
                 std::chrono::milliseconds timeout);

  // Read these under WaitUntil, or after the poll thread has stopped.
  std::vector<HandledReply> replies;
  std::vector<std::chrono::steady_clock::time_point> replyTimes;
  int remoteConnectFailures = 0;
  int linkFailures = 0;

 private:
  void ReplyHandedOn(RequestKind kind, const std::vector<std::uint8_t>& bytes,
                     const ReplyOrigin& origin) override;

  SharedSignals& signals_;
  RequestQueue& queue_;
  std::mutex mutex_;
  std::condition_variable changed_;
};

class PollRig {
 public:
  PollRig() : link(port), queue(lock), events(signals.shared, queue) {
    queue.work = &stop;
    signals.connect.notify = &stop;
  }
  ~PollRig() { Stop(); }
  PollRig(const PollRig&) = delete;
  PollRig& operator=(const PollRig&) = delete;

  // Opens the port as the direct connection does and sets ConnectEvent.
  bool OpenLink(const char* device);
  void StartPollThread();
  void Stop();
  void Enqueue(RequestKind kind) { EnqueueRequest(queue, sources, kind, 0, 0); }
  // CPU time the poll thread has used so far.
  std::chrono::nanoseconds PollThreadCpuTime();

  PosixSerialPort port;
  LinkHandle link;
  StdQueueLock lock;
  RequestQueue queue;
  TestSignals signals;
  TestSources sources;
  PosixClock clock;
  ThreadStop stop;
  WaitablePollEvents events;

 private:
  PollThreadContext context_{queue, signals.shared, link, clock, stop, events};
  std::thread thread_;
};
