// Starting helper programs (socat, regsim) from the host tests.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Starts `argv` (looked up on PATH) with standard input from /dev/null and
// both outputs into `outputPath`; -1 when it cannot be started.
pid_t SpawnWithOutput(const std::vector<std::string>& argv, const std::string& outputPath);
