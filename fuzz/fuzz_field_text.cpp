// The field-text conversions against the C library's own readers on the same
// text: FieldTextToDouble like strtod in the "C" locale (decimal texts),
// FieldTextToInt like strtol clamped to 32 bits, FieldTextToFloat the double
// rounded, and none reading past its capacity or its zero byte.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "panels/address_text.h"
#include "panels/field_text.h"
#include "panels/text_scan.h"

namespace {

// Where strtod would read something our decimal reader does not: hex
// floats, inf, nan.
bool DecimalOnly(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlankChar(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i < text.size() && (text[i] == 'i' || text[i] == 'I' || text[i] == 'n' || text[i] == 'N'))
    return false;
  return !(i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'));
}

bool SameDouble(double a, double b) {
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the capacity; the text has no zero byte of its own
  // at the end, so a read past the capacity is caught by the sanitizer.
  const std::size_t capacity = data[0] % 40;
  const std::vector<char> exact(data + 1, data + size);
  const char* text = exact.empty() ? nullptr : exact.data();
  const std::size_t limit = exact.size() < capacity ? exact.size() : capacity;
  std::string seen;
  for (std::size_t i = 0; i < limit && exact[i] != '\0'; ++i) seen.push_back(exact[i]);

  const double asDouble = FieldTextToDouble(text, limit);
  const float asFloat = FieldTextToFloat(text, limit);
  const std::int32_t asInt = FieldTextToInt(text, limit);
  static_cast<void>(SlaveAddressByte(text, limit));

  // The same text with its zero byte and a large capacity reads the same.
  FUZZ_CHECK(SameDouble(FieldTextToDouble(seen.c_str(), seen.size() + 8), asDouble));
  FUZZ_CHECK(FieldTextToInt(seen.c_str(), seen.size() + 8) == asInt);

  if (DecimalOnly(seen)) {
    const double expected = std::strtod(seen.c_str(), nullptr);
    // Below the smallest normal double strtod keeps the subnormal value; the
    // field reader gives it too or, past the range, zero.
    if (!(std::fabs(expected) < DBL_MIN)) FUZZ_CHECK(SameDouble(asDouble, expected));
  }
  errno = 0;
  long long wide = std::strtoll(seen.c_str(), nullptr, 10);
  if (wide > std::numeric_limits<std::int32_t>::max())
    wide = std::numeric_limits<std::int32_t>::max();
  if (wide < std::numeric_limits<std::int32_t>::min())
    wide = std::numeric_limits<std::int32_t>::min();
  FUZZ_CHECK(asInt == static_cast<std::int32_t>(wide));

  if (std::isnan(asDouble)) {
    FUZZ_CHECK(std::isnan(asFloat));
  } else if (std::fabs(asDouble) <= static_cast<double>(FLT_MAX)) {
    FUZZ_CHECK(asFloat == static_cast<float>(asDouble));
  } else {
    FUZZ_CHECK(std::fabs(asFloat) == FLT_MAX || std::isinf(asFloat));
    FUZZ_CHECK(std::signbit(asFloat) == std::signbit(asDouble));
  }
  return 0;
}
