// The serial device of the simulator: a tty or pty in raw mode, 9600 baud,
// 8 data bits, no parity, 2 stop bits, non-blocking.
#pragma once
#include <cstddef>

namespace regsim {

// The open descriptor, or -1 with a message in `error`.
int OpenTtyPort(const char* path, char* error, std::size_t capacity);

}  // namespace regsim
