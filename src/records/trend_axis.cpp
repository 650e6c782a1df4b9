#include "records/trend_axis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>

ValueAxis ScaleValueAxis(double low, double high, int maxTicks) {
  ValueAxis axis;
  if (!std::isfinite(low) || !std::isfinite(high) || low > high) return axis;
  if (maxTicks < 1) maxTicks = 1;
  // The tolerance is relative above 1, so rounding noise on a large value still counts as flat. A
  // flat 50 gets a half of 5 and becomes 45..55; a flat 0 becomes -0.5..0.5.
  if (high - low <= 1e-9 * std::fmax(1.0, std::fabs(high))) {
    // A flat line sits in the middle of a range of its own order.
    const double size = std::fabs(high);
    const double half = size > 0 ? std::pow(10.0, std::floor(std::log10(size))) / 2 : 0.5;
    low -= half;
    high += half;
  }
  // The smallest round step whose ticks, rounded outwards, hold the data.
  const double raw = (high - low) / maxTicks;
  double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (;;) {
    bool found = false;
    for (double factor : {1.0, 2.0, 5.0}) {
      const double step = factor * magnitude;
      // The 1e-9 absorbs division error: 0.3 / 0.1 gives slightly less than 3, and a bare floor
      // would add an empty step below.
      const double first = std::floor(low / step + 1e-9) * step;
      const double last = std::ceil(high / step - 1e-9) * step;
      if ((last - first) / step <= maxTicks + 1e-9) {
        axis.step = step;
        axis.low = first;
        axis.high = last > first ? last : first + step;
        found = true;
        break;
      }
    }
    if (found) break;
    // Rounding outwards can cost more steps than the raw division suggests. For 4..16 with 2
    // ticks, step 5 needs 0..20, which is 4 steps, so the next decade is tried and step 10 fits.
    magnitude *= 10;
  }
  // Step 0.05 has a logarithm near -1.3, floored to -2, hence 2 decimals; step 20 gives 0.
  const int digits = -static_cast<int>(std::floor(std::log10(axis.step) + 1e-9));
  axis.decimals = digits > 0 ? digits : 0;
  return axis;
}

std::size_t FormatAxisValue(double value, int decimals, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  // A tick that rounds to zero shows no sign.
  if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;
  if (!(std::fabs(value) < 1e12)) {
    // Three digits and the exponent, short enough for the axis: "3.01e38".
    const auto result =
        std::to_chars(buffer, buffer + capacity - 1, value, std::chars_format::general, 3);
    if (result.ec != std::errc()) {
      buffer[0] = '\0';
      return 0;
    }
    char* end = std::remove(buffer, result.ptr, '+');
    *end = '\0';
    return static_cast<std::size_t>(end - buffer);
  }
  const auto result =
      std::to_chars(buffer, buffer + capacity - 1, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) {
    buffer[0] = '\0';
    return 0;
  }
  *result.ptr = '\0';
  return static_cast<std::size_t>(result.ptr - buffer);
}

TimeTicks ChooseTimeTicks(std::int64_t startMs, std::int64_t endMs, std::int32_t utcOffsetMinutes,
                          int maxLabels) {
  static constexpr std::int64_t kMinute = 60000;
  // Seconds for the shortest views, so that a minute zoomed in has labels.
  static constexpr std::int64_t kSteps[] = {10000, 15000, 30000, kMinute, 2 * kMinute, 5 * kMinute,
                                            10 * kMinute, 15 * kMinute, 30 * kMinute, 60 * kMinute,
                                            120 * kMinute, 240 * kMinute,
                                            // a past session of days
                                            360 * kMinute, 720 * kMinute, 1440 * kMinute};
  TimeTicks ticks;
  if (maxLabels < 1) maxLabels = 1;
  const std::int64_t span = endMs > startMs ? endMs - startMs : 1;
  ticks.stepMs = 0;
  for (std::int64_t step : kSteps) {
    if (span / step + 1 <= maxLabels) {
      ticks.stepMs = step;
      break;
    }
  }
  // Longer: whole days, so that a span of years has as few ticks as a day.
  static constexpr std::int64_t kDay = 1440 * kMinute;
  static constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max() / 50;
  for (std::int64_t days = kDay; ticks.stepMs == 0 && days <= kLargest; days *= 10) {
    for (std::int64_t factor : {2, 5, 10}) {
      if (span / (factor * days) + 1 <= maxLabels) {
        ticks.stepMs = factor * days;
        break;
      }
    }
  }
  if (ticks.stepMs == 0) ticks.stepMs = span;
  const std::int64_t offset = std::int64_t{utcOffsetMinutes} * kMinute;
  const std::int64_t local = startMs + offset;
  std::int64_t first = local / ticks.stepMs * ticks.stepMs;
  if (first < local) first += ticks.stepMs;
  ticks.firstMs = first - offset;
  return ticks;
}
