// Entry-field texts to the values a request carries: atof and atoi without
// their locale dependence and without their undefined overflow.
#include "panels/field_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "panels/text_scan.h"

namespace {

// Beyond this the decimal exponent of a text is out of every range anyway;
// counts are clamped here so that no arithmetic on them can overflow.
constexpr std::int64_t kMagnitudeClamp = 1000000;

std::int64_t ClampedAdd(std::int64_t a, std::int64_t b) {
  const std::int64_t sum = a + b;  // both within +-2 * kMagnitudeClamp
  if (sum > kMagnitudeClamp) return kMagnitudeClamp;
  if (sum < -kMagnitudeClamp) return -kMagnitudeClamp;
  return sum;
}

// The decimal number at the scan position (after blanks and sign): digits
// with an optional point and an optional exponent, as atof reads it.
struct DecimalSpan {
  const char* begin = nullptr;
  const char* end = nullptr;
  bool hasDigits = false;
  // Order of magnitude: the value lies in [10^(magnitude-1), 10^magnitude)
  // when it is not zero.
  std::int64_t magnitude = 0;
};

// Counts the digits at the scan position; `leadingZeros` gets those before the
// first non-zero digit.
std::int64_t TakeDigits(TextScan& scan, std::int64_t* leadingZeros) {
  std::int64_t count = 0;
  std::int64_t zeros = 0;
  bool nonZeroSeen = false;
  while (IsDecimalDigit(scan.Peek())) {
    if (scan.Peek() != '0') nonZeroSeen = true;
    if (!nonZeroSeen && zeros < kMagnitudeClamp) ++zeros;
    if (count < kMagnitudeClamp) ++count;
    scan.Advance(1);
  }
  *leadingZeros = zeros;
  return count;
}

// An exponent part only counts when at least one digit follows the letter.
std::int64_t TakeExponent(TextScan& scan) {
  if (scan.Peek() != 'e' && scan.Peek() != 'E') return 0;
  std::size_t digitAt = 1;
  if (scan.Peek(1) == '+' || scan.Peek(1) == '-') digitAt = 2;
  if (!IsDecimalDigit(scan.Peek(digitAt))) return 0;
  const bool negative = scan.Peek(1) == '-';
  scan.Advance(digitAt);
  std::int64_t exponent = 0;
  while (IsDecimalDigit(scan.Peek())) {
    if (exponent < kMagnitudeClamp) exponent = exponent * 10 + (scan.Peek() - '0');
    scan.Advance(1);
  }
  return negative ? -exponent : exponent;
}

DecimalSpan TakeDecimal(TextScan& scan) {
  DecimalSpan span;
  span.begin = scan.Here();
  std::int64_t integerZeros = 0;
  const std::int64_t integerDigits = TakeDigits(scan, &integerZeros);
  std::int64_t fractionDigits = 0;
  std::int64_t fractionZeros = 0;
  if (scan.Peek() == '.') {
    scan.Advance(1);
    fractionDigits = TakeDigits(scan, &fractionZeros);
  }
  span.hasDigits = integerDigits + fractionDigits > 0;
  if (!span.hasDigits) return span;
  const std::int64_t significantIntegerDigits = integerDigits - integerZeros;
  span.magnitude = ClampedAdd(
      TakeExponent(scan), significantIntegerDigits > 0 ? significantIntegerDigits : -fractionZeros);
  span.end = scan.Here();
  return span;
}

}  // namespace

double FieldTextToDouble(const char* text, std::size_t capacity) {
  if (text == nullptr) return 0.0;
  TextScan scan{text, capacity};
  scan.SkipBlanks();
  const bool negative = scan.TakeSign();
  const DecimalSpan span = TakeDecimal(scan);
  if (!span.hasDigits) return 0.0;
  double value = 0.0;
  // from_chars reads the point whatever the locale and never past span.end.
  const std::from_chars_result result = std::from_chars(span.begin, span.end, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Like atof: too large gives infinity, too small gives zero.
    value = span.magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

float FieldTextToFloat(const char* text, std::size_t capacity) {
  const double value = FieldTextToDouble(text, capacity);
  // A double beyond the float range does not convert with defined behaviour
  // in C++, so that rounding is done here as IEEE 754 does it: from half an
  // ulp above the largest float (a tie, which goes to the even infinity) on,
  // the result is infinity; below, the largest float.
  constexpr double kLargestFloat = static_cast<double>(std::numeric_limits<float>::max());
  constexpr double kOverflowThreshold = 0x1.ffffffp127;
  const double magnitude = std::fabs(value);
  if (std::isfinite(value) && magnitude > kLargestFloat) {
    const float rounded = magnitude >= kOverflowThreshold ? std::numeric_limits<float>::infinity()
                                                          : std::numeric_limits<float>::max();
    return value < 0 ? -rounded : rounded;
  }
  // In range (or infinite) the conversion rounds to nearest, ties to even.
  return static_cast<float>(value);
}

std::int32_t FieldTextToInt(const char* text, std::size_t capacity) {
  if (text == nullptr) return 0;
  TextScan scan{text, capacity};
  scan.SkipBlanks();
  const bool negative = scan.TakeSign();
  // Saturates at the 32-bit range, as the platform's atoi does, instead of
  // the undefined overflow: too large gives 7FFFFFFFh, too small 80000000h.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  while (IsDecimalDigit(scan.Peek())) {
    magnitude = magnitude * 10 + (scan.Peek() - '0');
    if (magnitude > kLimit) magnitude = kLimit;
    scan.Advance(1);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}
