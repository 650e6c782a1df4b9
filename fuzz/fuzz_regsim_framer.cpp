// The simulator's slave side with any bytes at any times: the framer, the
// request checks and the replies. Every reply it writes is a whole frame
// with a good checksum (no fault is armed) and fits one RTU frame.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "link/frame_codec.h"
#include "regsim/frame_log.h"
#include "regsim/simulator.h"

namespace {

class CheckingSink final : public regsim::ByteSink {
 public:
  long WriteOnce(const std::uint8_t* bytes, std::size_t count) override {
    FUZZ_CHECK(count >= 5 && count <= regsim::kMaxFrameLength);
    FUZZ_CHECK(ReplyChecksumValid(bytes, count));
    ++writes;
    return static_cast<long>(count);
  }
  int writes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  static std::FILE* devNull = std::fopen("/dev/null", "w");
  regsim::FrameLog log(devNull);
  CheckingSink sink;
  regsim::SimSettings settings;
  settings.address = input.ConsumeIntegral<std::uint8_t>();
  settings.plant_running = input.ConsumeBool();
  regsim::Micros now = 0;
  regsim::Simulator sim(settings, sink, log, now);
  // Chunks of bytes, each arriving after a pause of 0 to 20 ms.
  while (input.remaining_bytes() > 0) {
    now += input.ConsumeIntegralInRange<regsim::Micros>(0, 20000);
    sim.Advance(now);
    const std::vector<std::uint8_t> chunk =
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(1, 300));
    sim.Receive(chunk.data(), chunk.size(), now);
  }
  now += 1000000;
  sim.Advance(now);
  return 0;
}
