// A simulator on a recorded line with a hand-moved clock, for the regsim tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "regsim/command_table.h"
#include "regsim/simulator.h"

namespace regsim_test {

using regsim::Micros;

// Turns hex text into bytes, gives them to a Simulator at a time the test chooses and keeps what
// it writes back. Time moves only through Wait, which Exchange also uses, so the outcome does not
// depend on the speed of the machine. The frame log goes to a temporary file that Log reads back
// whole.
inline std::vector<std::uint8_t> Bytes(const std::string& hex) {
  std::vector<std::uint8_t> out;
  std::istringstream in(hex);
  std::string word;
  while (in >> word) out.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
  return out;
}

inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Two digits and the terminating zero fit.
  char digits[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    if (!out.empty()) out += ' ';
    out += digits;
  }
  return out;
}

class RecordingSink final : public regsim::ByteSink {
 public:
  long WriteOnce(const std::uint8_t* bytes, std::size_t count) override {
    if (gone) return -1;
    // The limit holds for each call and is not used up; only the bytes taken are recorded, and a
    // room of 0 records an empty write.
    const std::size_t taken = count < room ? count : room;
    writes.emplace_back(bytes, bytes + taken);
    return static_cast<long>(taken);
  }
  std::vector<std::vector<std::uint8_t>> writes;
  std::size_t room = SIZE_MAX;  // bytes the device takes per write
  bool gone = false;
};

// A quiet plant (not running, no noise) unless the test asks for one.
inline regsim::SimSettings QuietSettings(std::uint8_t address = 0x01) {
  regsim::SimSettings s;
  s.address = address;
  s.plant_running = false;
  s.plant_noise = false;
  return s;
}

class SimRig {
 public:
  explicit SimRig(const regsim::SimSettings& settings = QuietSettings())
      : log_file_(std::tmpfile()), log_(log_file_), sim(settings, sink, log_, 0) {}
  ~SimRig() {
    if (log_file_ != nullptr) std::fclose(log_file_);
  }
  // A copy would close the same log file a second time.
  SimRig(const SimRig&) = delete;
  SimRig& operator=(const SimRig&) = delete;

  // Bytes arriving in one read at the current time.
  void Receive(const std::string& hex) {
    const std::vector<std::uint8_t> bytes = Bytes(hex);
    sim.Receive(bytes.data(), bytes.size(), now);
  }
  void Wait(Micros span) {
    now += span;
    sim.Advance(now);
  }
  // A request in one piece, then the line falls silent.
  std::string Exchange(const std::string& hex) {
    const std::size_t before = sink.writes.size();
    Receive(hex);
    // Longer than the silent interval, so an incomplete frame is settled too; an empty result
    // means no reply.
    Wait(20000);
    std::string out;
    for (std::size_t i = before; i < sink.writes.size(); ++i) {
      if (!out.empty()) out += " | ";
      out += Hex(sink.writes[i]);
    }
    return out;
  }
  std::string Command(const std::string& line) {
    char reply[regsim::kCommandReplyCapacity];
    regsim::RunCommand(sim, line.c_str(), now, reply, sizeof reply);
    return reply;
  }
  std::string Log() {
    // Writing and reading share one stream, so pending output must be flushed before the rewind.
    std::fflush(log_file_);
    std::rewind(log_file_);
    std::string text;
    char chunk[512];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, log_file_)) > 0) text.append(chunk, got);
    // Back to the end, so that later log lines are added after the text just read.
    std::fseek(log_file_, 0, SEEK_END);
    return text;
  }

  Micros now = 0;
  RecordingSink sink;

 private:
  std::FILE* log_file_;
  regsim::FrameLog log_;

 public:
  // Members are built in the order they are declared, so this one must stay below the sink and the
  // log its constructor takes.
  regsim::Simulator sim;
};

}  // namespace regsim_test
