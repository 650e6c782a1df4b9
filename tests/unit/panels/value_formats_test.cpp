/*
 * Runs the value formatters over chosen inputs and compares the exact text they return. The four
 * that take a float share one signature, so a table of function pointers, inputs and expected
 * strings drives them through a single loop, and a new case is just a new row. Each result comes
 * back by value as a ValueText, and the loop also checks that its string ends inside the array.
 * The register formatter takes a 16-bit integer, does not fit that table and has a short test of
 * its own.
 */
#include "panels/value_formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

using Limits = std::numeric_limits<float>;

struct FormatCase {
  const char* what;
  // A plain function pointer, so a formatter with another parameter type cannot be put in the
  // table.
  ValueText (*format)(float);
  float value;
  // Padding counts: 3.5 is zero-filled to five characters as "03.50", while NaN is filled with
  // spaces to the same width, "  nan".
  const char* text;
};

// The worked examples, the edge cases and the 32-bit patterns a peer may
// send. NaN and the infinities read as the host's standard formatting gives
// them; the largest floats show every digit.
const FormatCase kCases[] = {
    {"P 3.5", FormatPressure, 3.5f, "03.50"},
    {"P 12.34", FormatPressure, 12.34f, "12.34"},
    {"P 123.456: the width is a minimum", FormatPressure, 123.456f, "123.46"},
    {"P -0.25", FormatPressure, -0.25f, "-0.25"},
    {"P -12.5", FormatPressure, -12.5f, "-12.50"},
    {"P 0", FormatPressure, 0.0f, "00.00"},
    {"P -0: not below zero", FormatPressure, -0.0f, "-0.00"},
    {"P NaN", FormatPressure, Limits::quiet_NaN(), "  nan"},
    {"P -NaN: not below zero", FormatPressure, -Limits::quiet_NaN(), " -nan"},
    {"P inf", FormatPressure, Limits::infinity(), "  inf"},
    {"P -inf", FormatPressure, -Limits::infinity(), "-inf"},
    {"P max", FormatPressure, Limits::max(), "340282346638528859811704183484516925440.00"},
    {"P -max", FormatPressure, -Limits::max(), "-340282346638528859811704183484516925440.00"},
    {"P denormal", FormatPressure, Limits::denorm_min(), "00.00"},
    {"P -denormal", FormatPressure, -Limits::denorm_min(), "-0.00"},

    {"T 5.0", FormatTemperature, 5.0f, "+ 05.0"},
    {"T 12.34", FormatTemperature, 12.34f, "+ 12.3"},
    {"T 0.5", FormatTemperature, 0.5f, "+ 00.5"},
    {"T 123.4", FormatTemperature, 123.4f, "+ 123.4"},
    {"T -5.0", FormatTemperature, -5.0f, "-5.0"},
    {"T -12.3", FormatTemperature, -12.3f, "-12.3"},
    {"T -0.5", FormatTemperature, -0.5f, "-0.5"},
    {"T -0", FormatTemperature, -0.0f, "+ -0.0"},
    {"T NaN", FormatTemperature, Limits::quiet_NaN(), "+  nan"},
    {"T -inf", FormatTemperature, -Limits::infinity(), "-inf"},
    {"T max", FormatTemperature, Limits::max(), "+ 340282346638528859811704183484516925440.0"},
    {"T -max", FormatTemperature, -Limits::max(), "-340282346638528859811704183484516925440.0"},

    {"Q 123.5", FormatFlow, 123.5f, "0123.5"},
    {"Q 0", FormatFlow, 0.0f, "0000.0"},
    {"Q 12345.6", FormatFlow, 12345.6f, "12345.6"},
    {"Q -0.1", FormatFlow, -0.1f, "Error!"},
    {"Q -0.5", FormatFlow, -0.5f, "Error!"},
    {"Q -0: not below zero", FormatFlow, -0.0f, "-000.0"},
    {"Q -inf", FormatFlow, -Limits::infinity(), "Error!"},
    {"Q -denormal", FormatFlow, -Limits::denorm_min(), "Error!"},
    {"Q NaN", FormatFlow, Limits::quiet_NaN(), "   nan"},
    {"Q max", FormatFlow, Limits::max(), "340282346638528859811704183484516925440.0"},

    {"battery 12.5", FormatBattery, 12.5f, "12.50"},
    {"battery 9.75", FormatBattery, 9.75f, "09.75"},
    {"battery -1.5: one form for every value", FormatBattery, -1.5f, "-1.50"},
    {"battery -max", FormatBattery, -Limits::max(), "-340282346638528859811704183484516925440.00"},
    {"battery inf", FormatBattery, Limits::infinity(), "  inf"},
};

TEST(ValueFormats, ShowEveryValueWholeInItsForm) {
  for (const FormatCase& c : kCases) {
    const ValueText shown = c.format(c.value);
    // Compares characters, not addresses, and does not stop the loop on a mismatch, so one run
    // reports every failing row by its label.
    EXPECT_STREQ(shown.text, c.text) << c.what;
    // The sizeof is the capacity only while text is an array member. The longest rows have 43
    // characters (sign, 39 digits, point, two decimals), so 44 bytes are the least that hold them
    // with the terminator.
    EXPECT_LT(std::strlen(shown.text), sizeof shown.text) << c.what;
  }
}

TEST(ValueFormats, SvrlIsTheRegisterInDecimal) {
  // 65535 is the top of the range and would read as -1 if the value were taken as signed.
  const struct {
    std::uint16_t value;
    const char* text;
  } cases[] = {{0, "0"}, {300, "300"}, {65535, "65535"}};
  for (const auto& c : cases) EXPECT_STREQ(FormatSvrl(c.value).text, c.text) << c.value;
}

}  // namespace
