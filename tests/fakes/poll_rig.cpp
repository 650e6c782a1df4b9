/*
 * Runs the poll thread on a real port and lets a test wait for what it reports. The poll thread's
 * events change the records under mutex_ and then notify, and WaitUntil tests its condition under
 * the same mutex.
 */
#include "fakes/poll_rig.h"

#include <time.h>

void WaitablePollEvents::ReplyHandedOn(RequestKind kind, const std::vector<std::uint8_t>& bytes,
                                       const ReplyOrigin& /*origin*/) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    replies.push_back({kind, bytes});
    // Pushed under the same lock as the reply, so both vectors keep matching indexes.
    replyTimes.push_back(std::chrono::steady_clock::now());
  }
  changed_.notify_all();
}

void WaitablePollEvents::RemoteConnectFailed() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    ++remoteConnectFailures;
  }
  changed_.notify_all();
}

void WaitablePollEvents::LinkFailedOn(std::uint32_t /*linkGeneration*/) {
  signals_.connect.Reset();
  signals_.remConn.Reset();
  FlushRequests(queue_);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    ++linkFailures;
  }
  changed_.notify_all();
}

bool WaitablePollEvents::WaitUntil(const std::function<bool(const WaitablePollEvents&)>& done,
                                   std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // `done` runs with mutex_ held, so it must not call WaitUntil itself. The result is its last
  // value, even at the timeout.
  return changed_.wait_for(lock, timeout, [&] { return done(*this); });
}

bool PollRig::OpenLink(const char* device) {
  if (!link.Open(device) || !link.Device().ApplyLineSettings() ||
      !link.Device().ApplyTimeouts(LinkTimeouts{})) {
    link.Release();
    return false;
  }
  // Set last, so the signal never announces a port without its settings.
  signals.connect.Set();
  return true;
}

void PollRig::StartPollThread() {
  thread_ = std::thread([this] { RunPollThread(context_); });
}

void PollRig::Stop() {
  // The stop comes before the release, so a step that gets aborted finds it already requested.
  stop.RequestStop();
  link.Release();  // aborts a step in progress
  if (thread_.joinable()) thread_.join();
}

std::chrono::nanoseconds PollRig::PollThreadCpuTime() {
  clockid_t cpuClock;
  timespec used{};
  // A joined thread has no CPU clock to ask for, so read this before Stop; otherwise it gives 0.
  if (!thread_.joinable() || pthread_getcpuclockid(thread_.native_handle(), &cpuClock) != 0 ||
      clock_gettime(cpuClock, &used) != 0) {
    return std::chrono::nanoseconds(0);
  }
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}
