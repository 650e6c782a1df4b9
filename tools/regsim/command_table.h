// The simulator's commands, a line protocol shared by standard input and the
// control socket. Every command line gets one answer line, "ok ..." or
// "error ...".
#pragma once
#include <cstddef>

#include "simulator.h"

namespace regsim {

constexpr std::size_t kCommandLineCapacity = 256;
constexpr std::size_t kCommandReplyCapacity = 640;

struct CommandOutcome {
  bool quit = false;
};

// Runs one command line (without its newline) and writes the answer line,
// without a newline, into `reply`.
CommandOutcome RunCommand(Simulator& sim, const char* line, Micros now, char* reply,
                          std::size_t capacity);

}  // namespace regsim
