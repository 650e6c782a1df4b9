// The simulated controller on its line: frames in, replies out (with the
// faults the commands arm), the plant advanced in steps of simulated time.
// Time is passed in, so tests drive it without a clock or a device.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame_log.h"
#include "modbus_slave.h"
#include "noise_source.h"
#include "rtu_framer.h"
#include "sim_state.h"

namespace regsim {

// Where replies go: one call is one write of the device.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // The bytes written (fewer when the device takes no more now), or -1 when
  // the device is gone.
  virtual long WriteOnce(const std::uint8_t* bytes, std::size_t count) = 0;
};

struct SimSettings {
  std::uint8_t address = 0x00;
  Micros silent_interval = 8000;  // ends a request of unknown length
  Micros plant_step = 100000;
  std::uint32_t seed = 1;
  bool plant_noise = true;
  bool plant_running = true;
};

constexpr std::size_t kDefaultLateTailBytes = 3;

// Faults armed by commands. `silent` lasts until turned off; the others apply
// to the next reply only and are then cleared.
struct ReplyFaults {
  bool silent = false;
  bool corrupt_next = false;
  int short_next = -1;              // bytes to send of the next reply; -1: all of it
  std::uint8_t exception_next = 0;  // exception code to answer with; 0: none
  Micros delay_next = 0;
  Micros late_tail = 0;  // the next reply's last bytes go out this much later
  std::size_t late_tail_bytes = kDefaultLateTailBytes;
  long flip_bit_next = -1;            // bit of the next reply to invert (byte bit / 8, bit bit % 8)
  std::size_t noise_before_next = 0;  // random bytes written in front of the next reply
  std::size_t noise_after_next = 0;   // random bytes written behind it
  int corrupt_percent = 0;            // lasting: share of replies whose checksum is inverted
  // Lasting: every reply to function `delay_function` (with its first
  // register `delay_register`, unless that is -1) goes out this much later;
  // -1: none.
  int delay_function = -1;
  long delay_register = -1;
  Micros delay_function_by = 0;
};

struct SimCounters {
  unsigned long in = 0;
  unsigned long out = 0;
  unsigned long bad = 0;
  unsigned long ignored = 0;
};

constexpr Micros kNoDeadline = INT64_MAX;

class Simulator {
 public:
  Simulator(const SimSettings& settings, ByteSink& sink, FrameLog& log, Micros start);

  // Bytes read from the device at `now`.
  void Receive(const std::uint8_t* bytes, std::size_t count, Micros now);
  // Time has come to `now`: the silence after a request, a delayed reply or
  // tail, the plant's steps.
  void Advance(Micros now);
  // The time at which Advance has something to do next.
  Micros NextDeadline() const;

  // Writes `count` random bytes (1..256) now. False when they could not be written.
  bool SendNoise(std::size_t count, Micros now);
  void LogText(const char* kind, const char* text, Micros now);

  SimState& state() { return state_; }
  SimSettings& settings() { return settings_; }
  ReplyFaults& faults() { return faults_; }
  const SimCounters& counters() const { return counters_; }
  bool ReplyPending() const { return pending_.active; }

 private:
  // A reply on its way: whole, after a delay, or in a head and a late tail.
  struct PendingReply {
    bool active = false;
    std::uint8_t bytes[kMaxFrameLength] = {};
    std::size_t length = 0;
    std::size_t sent = 0;
    std::size_t head = 0;  // bytes of the first write
    bool head_done = false;
    Micros due = 0;
    Micros tail_delay = 0;
    char note[64] = {};
  };

  void EndFrame(Micros now);
  void Answer(const std::uint8_t* request, std::size_t length, Micros now);
  void SendDue(Micros now);
  void AddNoise(PendingReply& p, std::size_t before, std::size_t after);
  bool Write(const std::uint8_t* bytes, std::size_t count, const char* kind, const char* note,
             Micros now);
  void StepPlant(Micros now);
  void LogFrame(const char* kind, const std::uint8_t* bytes, std::size_t count, const char* note,
                Micros now);

  SimSettings settings_;
  ByteSink& sink_;
  FrameLog& log_;
  Micros start_;
  Micros next_step_;
  SimState state_;
  RtuFramer framer_;
  NoiseSource plant_noise_;
  NoiseSource line_noise_;
  NoiseSource corrupt_draw_;
  ReplyFaults faults_;
  PendingReply pending_;
  SimCounters counters_;
};

}  // namespace regsim
