// The texts of the values that the measurement replies show. The widths are
// minimums, never cuts: every text is whole, whatever 32-bit pattern the
// controller sent (NaN, infinities, the largest floats, denormals, negative
// zero), as the standard formatting gives it. "Below zero" is a plain
// comparison with zero, so negative zero and NaN take the other form.
#pragma once
#include <cstddef>
#include <cstdint>

// Room for any of these texts: the largest float has 39 digits before the
// point; with the sign, the point, two decimals and "+ " it is 46 characters.
constexpr std::size_t kValueTextCapacity = 64;

struct ValueText {
  char text[kValueTextCapacity];
};

// "%0*.*f" with `width` as the minimum width and `precision` decimals.
ValueText FixedText(float value, int width, int precision);

// P1 and P2: "%0*.*f" with width 5 (2 below zero) and 2 decimals.
ValueText FormatPressure(float value);
// Tг: "+ %0*.*f" with width 4, or "%0*.*f" with width 4 below zero; 1 decimal.
ValueText FormatTemperature(float value);
// Qи: "%0*.*f" with width 6 and 1 decimal; "Error!" below zero.
ValueText FormatFlow(float value);
// Svrl calculated and actual: "%u".
ValueText FormatSvrl(std::uint16_t value);
// The battery voltage: "%0*.*f" with width 5 and 2 decimals, for every value.
ValueText FormatBattery(float value);
