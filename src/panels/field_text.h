// Entry-field texts to the values a request carries.
#pragma once
#include <cstddef>
#include <cstdint>

// Field texts to values, like atof/atoi but always with the point as the
// decimal separator, whatever the locale. A text without a number gives 0.
// All stop at the first zero byte or after `capacity` characters.
//
// Decimal numbers only: blanks, sign, digits, point, exponent; no hex floats,
// no "inf" or "nan". Beyond the double range: infinity or zero, as atof.
double FieldTextToDouble(const char* text, std::size_t capacity);
// The double rounded to nearest, ties to even; beyond the float range the
// IEEE rounding gives the largest float or infinity.
float FieldTextToFloat(const char* text, std::size_t capacity);
// Saturates at the 32-bit range instead of atoi's undefined overflow.
std::int32_t FieldTextToInt(const char* text, std::size_t capacity);
