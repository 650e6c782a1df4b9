/*
 * Times how long a window's thread takes to answer an empty message and reduces the samples to
 * median, 99th percentile and maximum. The samples lie in one static array that each call fills
 * from the start, so two measurements must not overlap.
 */
#include "latency.h"

#include <algorithm>

#include "window_reads.h"

namespace {

constexpr int kMaxSamples = 1 << 16;
constexpr UINT kRoundTripTimeoutMs = 5000;

double g_roundTripsMs[kMaxSamples];

double Milliseconds(LONGLONG ticks, LONGLONG frequency) {
  return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency);
}

double Percentile(double* sorted, int count, int percent) {
  // With 200 samples, 99 percent gives position 198.
  const int position = std::min(count - 1, (count * percent) / 100);
  return sorted[position];
}

}  // namespace

LatencyFigures MeasureLatency(HWND window, DWORD intervalMs, DWORD durationMs) {
  LatencyFigures figures;
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  const DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps.
  while (GetTickCount() - start < durationMs && figures.samples < kMaxSamples) {
    LARGE_INTEGER before{};
    LARGE_INTEGER after{};
    QueryPerformanceCounter(&before);
    const bool answered = SendWithTimeout(window, WM_NULL, 0, 0, nullptr, kRoundTripTimeoutMs);
    QueryPerformanceCounter(&after);
    if (!answered) ++figures.unanswered;
    // Unanswered rounds are stored too, with the time spent waiting.
    g_roundTripsMs[figures.samples++] =
        Milliseconds(after.QuadPart - before.QuadPart, frequency.QuadPart);
    Sleep(intervalMs);
  }
  if (figures.samples == 0) return figures;
  std::sort(g_roundTripsMs, g_roundTripsMs + figures.samples);
  figures.medianMs = Percentile(g_roundTripsMs, figures.samples, 50);
  figures.p99Ms = Percentile(g_roundTripsMs, figures.samples, 99);
  figures.maxMs = g_roundTripsMs[figures.samples - 1];
  return figures;
}
