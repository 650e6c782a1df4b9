// The request side of the link: the table checksum against a bitwise one, and
// one enqueue, take and complete cycle of the request queue.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fakes/bitwise_crc.h"
#include "fakes/std_seams.h"
#include "link/frame_codec.h"
#include "link/request_queue.h"

namespace {

// Times code over fixed inputs and turns two of the timings into a printed comparison. Both
// checksum benchmarks get the same generated bytes at the same three lengths, so their throughputs
// can be set side by side. RatioReporter gathers those throughputs by run name while the
// benchmarks execute, and main prints the ratios once they have finished. The queue benchmark
// keeps one queue across its iterations and yields times only.
std::vector<std::uint8_t> FrameBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37u + 11u);
  return bytes;
}

void BM_FrameCrcTable(benchmark::State& state) {
  const auto bytes = FrameBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // Makes the bytes look used and possibly changed, so the compiler cannot compute the checksum
    // once and reuse it in later iterations.
    benchmark::DoNotOptimize(bytes.data());
    benchmark::DoNotOptimize(FrameCrc(bytes.data(), bytes.size()));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameCrcTable)->Arg(8)->Arg(45)->Arg(255);

void BM_FrameCrcBitwise(benchmark::State& state) {
  const auto bytes = FrameBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(bytes.data());
    benchmark::DoNotOptimize(BitwiseCrc16Modbus(bytes.data(), bytes.size()));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameCrcBitwise)->Arg(8)->Arg(45)->Arg(255);

// One request through the queue: built and queued, taken under the lock,
// completed. ReadRefs carries no field values; WriteParameters thirteen.
void BM_EnqueueTakeComplete(benchmark::State& state) {
  const auto kind = static_cast<RequestKind>(state.range(0));
  StdQueueLock lock;
  RequestQueue queue{lock};
  TestSources sources;
  for (int control = 100; control <= 112; ++control) sources.SetText(control, "0250.5");
  TakenRequest taken;
  for (auto _ : state) {
    EnqueueRequest(queue, sources, kind, 0, 0);
    {
      // The lock is held for the take alone; the inner block releases it before CompleteRequest
      // runs.
      const QueueLockGuard guard(lock);
      TakeNextRequest(queue, taken);
    }
    CompleteRequest(queue, taken);
    benchmark::DoNotOptimize(taken.request.frame[0]);
  }
}
BENCHMARK(BM_EnqueueTakeComplete)
    ->Arg(static_cast<int>(RequestKind::ReadRefs))
    ->Arg(static_cast<int>(RequestKind::WriteParameters));

// Prints as usual and keeps the throughput of each run for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto found = run.counters.find("bytes_per_second");
      // Only runs that called SetBytesProcessed have this counter, so the queue benchmark is
      // passed over. A repeated name keeps its latest figure.
      if (found != run.counters.end()) bytesPerSecond_[run.benchmark_name()] = found->second;
    }
  }
  void PrintRatios() const {
    for (const char* size : {"8", "45", "255"}) {
      const auto table = bytesPerSecond_.find(std::string("BM_FrameCrcTable/") + size);
      const auto bitwise = bytesPerSecond_.find(std::string("BM_FrameCrcBitwise/") + size);
      // A command-line filter can leave out either side, and a ratio needs both.
      if (table == bytesPerSecond_.end() || bitwise == bytesPerSecond_.end()) continue;
      // Table over bitwise: 400 MB/s against 100 MB/s prints 4.00, so above 1 the table is faster.
      std::printf("FrameCrc over %s bytes: table %.0f MB/s, bitwise %.0f MB/s, ratio %.2f\n", size,
                  table->second / 1e6, bitwise->second / 1e6, table->second / bitwise->second);
    }
  }

 private:
  std::map<std::string, double> bytesPerSecond_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the flags it knows, so whatever remains is an error.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
