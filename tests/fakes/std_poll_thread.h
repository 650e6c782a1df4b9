// The poll thread as a std::thread, for host tests of the whole program.
#pragma once
#include <thread>

#include "app/poll_thread_starter.h"

class StdPollThread final : public PollThreadStarter {
 public:
  ~StdPollThread() override { Join(); }
  bool Start(PollThreadContext& context) override {
    if (!starts) return false;
    thread_ = std::thread([&context] { RunPollThread(context); });
    return true;
  }
  bool Stop(StopSignal& stop, LinkHandle& link) override {
    stop.RequestStop();
    link.Release();
    Join();
    return true;
  }
  void ReleaseHandle() override {}

  bool starts = true;  // false: the thread cannot be started

 private:
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  std::thread thread_;
};
