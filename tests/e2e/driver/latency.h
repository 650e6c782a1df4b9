// Round trips of a no-op message to the main window: how quickly the
// interface thread answers while the program works.
#pragma once
#include <windows.h>

struct LatencyFigures {
  int samples = 0;
  int unanswered = 0;  // no answer within the time-out
  double medianMs = 0;
  double p99Ms = 0;
  double maxMs = 0;
};

// Sends WM_NULL every `intervalMs` for `durationMs` and measures each round trip.
LatencyFigures MeasureLatency(HWND window, DWORD intervalMs, DWORD durationMs);
