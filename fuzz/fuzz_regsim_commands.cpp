// The simulator's command line with any lines, then requests that meet the
// faults and values they armed. Every line gets one answer, "ok ..." or
// "error ...", within the answer's room.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "regsim/command_table.h"
#include "regsim/frame_log.h"
#include "regsim/simulator.h"

namespace {

class CountingSink final : public regsim::ByteSink {
 public:
  long WriteOnce(const std::uint8_t* bytes, std::size_t count) override {
    FUZZ_CHECK(count <= regsim::kMaxFrameLength);
    static_cast<void>(bytes);
    return static_cast<long>(count);
  }
};

// Requests to address 01 as the terminal sends them.
const std::vector<std::vector<std::uint8_t>> kRequests = {
    {0x01, 0x04, 0x00, 0x20, 0x00, 0x01, 0x30, 0x00},  // RemoteConnect
    {0x01, 0x04, 0x00, 0x13, 0x00, 0x12, 0x81, 0xC2},  // ReadMeasurements
    {0x01, 0x03, 0x00, 0x25, 0x00, 0x12, 0xD4, 0x0C},  // ReadRefs
    {0x01, 0x02, 0x00, 0x12, 0x00, 0x01, 0x19, 0xCF},  // ReadPowerStatus
    {0x01, 0x03, 0x00, 0x37, 0x00, 0x13, 0xB5, 0xC9},  // ReadParameters
    {0x01, 0x03, 0x00, 0x4A, 0x00, 0x05, 0xA4, 0x1F},  // ReadFilterSettings
};

// `answer` begins with `word`, or is the part of it that fitted.
bool BeginsWith(const std::string& answer, const std::string& word) {
  const std::size_t n = answer.size() < word.size() ? answer.size() : word.size();
  return answer.compare(0, n, word, 0, n) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  static std::FILE* devNull = std::fopen("/dev/null", "w");
  regsim::FrameLog log(devNull);
  CountingSink sink;
  regsim::SimSettings settings;
  settings.address = 0x01;
  regsim::Micros now = 0;
  regsim::Simulator sim(settings, sink, log, now);
  while (input.remaining_bytes() > 0) {
    const std::string line = input.ConsumeRandomLengthString(300);
    const std::size_t capacity = input.ConsumeBool()
                                     ? regsim::kCommandReplyCapacity
                                     : input.ConsumeIntegralInRange<std::size_t>(0, 64);
    std::vector<char> reply(capacity + 1, '\x7F');
    const regsim::CommandOutcome outcome =
        regsim::RunCommand(sim, line.c_str(), now, reply.data(), capacity);
    FUZZ_CHECK(reply[capacity] == '\x7F');  // nothing written past the room
    if (capacity > 0) {
      const std::size_t length = strnlen(reply.data(), capacity);
      FUZZ_CHECK(length < capacity);
      const std::string answer(reply.data(), length);
      FUZZ_CHECK(BeginsWith(answer, "ok ") || BeginsWith(answer, "error "));
    }
    if (outcome.quit) break;
    const auto& request =
        kRequests[input.ConsumeIntegralInRange<std::size_t>(0, kRequests.size() - 1)];
    sim.Receive(request.data(), request.size(), now);
    now += input.ConsumeIntegralInRange<regsim::Micros>(0, 700000000);
    sim.Advance(now);
  }
  return 0;
}
