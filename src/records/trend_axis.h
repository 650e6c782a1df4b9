// Scales of the trend plots: a value axis with round steps that holds the
// data in view, and the clock labels of the time axis.
#pragma once
#include <cstddef>
#include <cstdint>

struct ValueAxis {
  double low = 0;
  double high = 1;
  double step = 0.5;  // between labelled ticks
  int decimals = 1;   // digits after the point that tell the ticks apart
};

// An axis over [low, high] of the data with at most `maxTicks` steps of 1, 2
// or 5 times a power of ten. A flat range is widened around its value; no
// data (low > high, or a bound not finite) gives 0..1.
ValueAxis ScaleValueAxis(double low, double high, int maxTicks);
// A tick's text with the axis's decimals and a point, whatever the locale;
// a value too large for that (1e12 and above) in three digits and its
// exponent ("3.01e38"), never blank.
std::size_t FormatAxisValue(double value, int decimals, char* buffer, std::size_t capacity);

// Clock ticks over [startMs, endMs): round local times (a whole number of
// steps after local midnight), at most `maxLabels` of them whatever the
// span (beyond a few days, whole numbers of days of 1, 2 or 5 times a power
// of ten).
struct TimeTicks {
  std::int64_t firstMs = 0;  // the first tick at or after startMs
  std::int64_t stepMs = 60000;
  // The labels are dates: a step of a day or more.
  bool Dates() const { return stepMs >= 86400000; }
  // The labels name seconds: a step under a minute.
  bool Seconds() const { return stepMs < 60000; }
};
TimeTicks ChooseTimeTicks(std::int64_t startMs, std::int64_t endMs, std::int32_t utcOffsetMinutes,
                          int maxLabels);
