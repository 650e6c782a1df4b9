// The times of a modem's dialogue, in milliseconds, and the port's time-outs
// while it speaks commands.
#pragma once
#include <cstdint>

#include "link/serial_device.h"

struct HayesTimes {
  std::uint32_t commandAnswer = 2000;  // the result of AT, a set-up command or ATH
  std::uint32_t dialAnswer = 60000;    // the result of the dial
  std::uint32_t dtrDrop = 1000;        // DTR held off to end the call
  // Silence before and after the escape: more than the common S12 of 50 (1 s).
  std::uint32_t escapeGuard = 1200;
  std::uint32_t escapeAnswer = 1500;  // "OK" after the guard that follows the escape
  // The modem's own guard after the escape (the common S12 of 50): its
  // answer cannot come sooner, so a line that begins sooner is the call's data.
  std::uint32_t escapeAnswerAfter = 1000;
  std::uint32_t channelRelease = 5000;  // the channel given back (longer than any read)
  std::uint32_t shutdownLimit = 2600;   // the hang-up at the end of the program
  std::uint32_t busyTone = 1000;        // "busy" shown before the call is reported down
  // A request's frame written and its reply not read after this long: the
  // request was given up, the line may be watched again.
  std::uint32_t exchangeLimit = 3000;
};

// Reads return at once with what has arrived.
constexpr LinkTimeouts kHayesCommandTimeouts{0xFFFFFFFFu, 0, 0, 100, 1000};
