// The command line of regsim.
#pragma once
#include <cstddef>
#include <cstdint>

namespace regsim {

struct Options {
  const char* device = nullptr;
  std::uint8_t address = 0x00;
  const char* log_path = nullptr;
  const char* control_path = nullptr;
  int gap_ms = 8;
  int step_ms = 100;
  std::uint32_t seed = 1;
  bool noise = true;
  bool plant = true;
  bool keep_open = false;
  bool read_stdin = true;
  bool modem = false;  // a Hayes modem in front of the controller
  bool help = false;
  // The fleet's sites, as "modem fleet" takes them (--site, repeated).
  static constexpr int kMaxSites = 64;
  const char* sites[kMaxSites] = {};
  int site_count = 0;
};

// False with a message in `error` when the command line is not usable.
bool ParseOptions(int argc, const char* const* argv, Options* options, char* error,
                  std::size_t capacity);

extern const char kUsage[];

}  // namespace regsim
