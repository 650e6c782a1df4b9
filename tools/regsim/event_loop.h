// The running simulator: the device, standard input, the control socket and
// the signals, served by one poll loop that sleeps until something is due.
#pragma once

#include "options.h"

namespace regsim {

// Returns the process exit status: 0 after quit, a signal or the device going
// away; 1 when it cannot start.
int RunRegsim(const Options& options);

}  // namespace regsim
