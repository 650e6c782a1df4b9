#include "panels/value_formats.h"

#include <cstdio>

#include "screen/texts.h"

namespace {

// The standard form "%0*.*f"; snprintf into a buffer that holds any float,
// so nothing is ever cut (a cut would still end in a zero byte).
ValueText Fixed(const char* format, int width, int precision, float value) {
  ValueText out{};
  std::snprintf(out.text, sizeof out.text, format, width, precision, static_cast<double>(value));
  return out;
}

constexpr char kFixed[] = "%0*.*f";
constexpr char kPlusFixed[] = "+ %0*.*f";

}  // namespace

ValueText FixedText(float value, int width, int precision) {
  return Fixed(kFixed, width, precision, value);
}

ValueText FormatPressure(float value) {
  return value < 0 ? Fixed(kFixed, 2, 2, value) : Fixed(kFixed, 5, 2, value);
}

ValueText FormatTemperature(float value) {
  return value < 0 ? Fixed(kFixed, 4, 1, value) : Fixed(kPlusFixed, 4, 1, value);
}

ValueText FormatFlow(float value) {
  if (value < 0) {
    ValueText out{};
    std::snprintf(out.text, sizeof out.text, "%s", texts::kFlowError);
    return out;
  }
  return Fixed(kFixed, 6, 1, value);
}

ValueText FormatSvrl(std::uint16_t value) {
  ValueText out{};
  std::snprintf(out.text, sizeof out.text, "%u", static_cast<unsigned>(value));
  return out;
}

ValueText FormatBattery(float value) {
  return Fixed(kFixed, 5, 2, value);
}
