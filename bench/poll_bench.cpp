// The poll thread against regsim over a socat pty pair, for a fixed time:
// the pacing of the exchange (write to next write), the period of the
// periodic poll driven by a 50 ms timer thread, and the CPU time of the poll
// thread while polling and while the link is open and idle.
//   poll_bench [SECONDS]   (default 20; $ORB_REGSIM names the simulator)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "fakes/poll_rig.h"
#include "fakes/regsim_peer.h"

namespace {

using namespace std::chrono_literals;

std::string RegsimBesideThisProgram() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "regsim";
  std::string self(path, static_cast<std::size_t>(length));
  return self.substr(0, self.rfind('/')) + "/../tools/regsim/regsim";
}

struct Summary {
  std::size_t count = 0;
  double mean = 0, min = 0, max = 0;
};

Summary Summarise(const std::vector<double>& values) {
  Summary s;
  if (values.empty()) return s;
  s.count = values.size();
  s.min = *std::min_element(values.begin(), values.end());
  s.max = *std::max_element(values.begin(), values.end());
  for (double v : values) s.mean += v;
  s.mean /= static_cast<double>(values.size());
  return s;
}

void Print(const char* what, const Summary& s, double expected) {
  std::printf("%-44s n=%-4zu mean %8.1f ms  min %8.1f  max %8.1f  expected %7.1f  ratio %.3f\n",
              what, s.count, s.mean, s.min, s.max, expected,
              expected > 0 ? s.mean / expected : 0.0);
}

bool IsReadMeasurements(const FrameLogLine& line) {
  return line.bytes.size() >= 4 && line.bytes[1] == 0x04 && line.bytes[2] == 0x00 &&
         line.bytes[3] == 0x13;
}

double CpuMs(std::chrono::nanoseconds used) {
  return std::chrono::duration<double, std::milli>(used).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  if (!RegsimPeer::SocatAvailable()) {
    std::printf("socat is not installed: nothing measured\n");
    return 0;
  }
  RegsimPeer peer;
  std::string error;
  if (!peer.Start(RegsimPeer::RegsimPath(RegsimBesideThisProgram()), {"--address", "01"}, &error)) {
    std::fprintf(stderr, "poll_bench: %s\n", error.c_str());
    return 1;
  }
  PollRig rig;
  rig.sources.SetAddress("01");
  if (!rig.OpenLink(peer.TerminalSide().c_str())) {
    std::fprintf(stderr, "poll_bench: cannot open %s\n", peer.TerminalSide().c_str());
    return 1;
  }
  rig.StartPollThread();
  rig.Enqueue(RequestKind::RemoteConnect);
  if (!rig.events.WaitUntil([](const auto& e) { return !e.replies.empty(); }, 5s)) {
    std::fprintf(stderr, "poll_bench: no answer to RemoteConnect\n");
    return 1;
  }
  rig.signals.remConn.Set();

  // The PeekTimer: a tick every 50 ms on its own thread, as the window timer would.
  std::atomic<bool> ticking{true};
  PeriodicPollState pollState;
  std::thread timer([&] {
    auto next = std::chrono::steady_clock::now();
    while (ticking) {
      next += 50ms;
      std::this_thread::sleep_until(next);
      PeekTimerTick(pollState, rig.signals.shared, rig.queue, rig.sources);
    }
  });
  const auto cpuBefore = rig.PollThreadCpuTime();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const auto cpuPolling = rig.PollThreadCpuTime() - cpuBefore;
  ticking = false;
  timer.join();

  // Link open, session closed, queue empty: the idle loop alone.
  rig.signals.remConn.Reset();
  std::this_thread::sleep_for(1500ms);
  const auto idleBefore = rig.PollThreadCpuTime();
  std::this_thread::sleep_for(5s);
  const auto cpuIdle = rig.PollThreadCpuTime() - idleBefore;
  rig.Stop();

  const std::vector<FrameLogLine> requests = peer.FrameLog({"in", "ignored", "bad"});
  std::vector<double> backToBack, period;
  for (std::size_t i = 1; i < requests.size(); ++i) {
    const double gap = requests[i].ms - requests[i - 1].ms;
    if (gap < 1000.0) backToBack.push_back(gap);  // requests of one burst
  }
  double lastPoll = -1;
  for (const FrameLogLine& line : requests) {
    if (!IsReadMeasurements(line)) continue;
    if (lastPoll >= 0) period.push_back(line.ms - lastPoll);
    lastPoll = line.ms;
  }

  std::printf("poll thread against regsim for %d s: %zu requests, %zu replies handled\n", seconds,
              requests.size(), rig.events.replies.size());
  // A pty moves bytes without the 9600 baud delay, and each reply is waiting
  // when the read starts, and a queued request wakes the thread at once: the
  // expected gap is the 50 ms and 200 ms pauses of an attempt.
  Print("write to next write (queued back to back)", Summarise(backToBack),
        static_cast<double>(kBeforeWritePauseMs + kBeforeReadPauseMs));
  Print("periodic poll period (ReadMeasurements)", Summarise(period), 41 * 50.0);
  std::printf("poll thread CPU while polling: %.3f ms per s\n", CpuMs(cpuPolling) / seconds);
  std::printf("poll thread CPU while the link is open and idle: %.3f ms per s\n",
              CpuMs(cpuIdle) / 5.0);
  return 0;
}
