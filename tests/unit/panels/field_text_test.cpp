#include "panels/field_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace {

std::uint32_t FloatBits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double TextToDouble(const char* text) {
  return FieldTextToDouble(text, std::strlen(text) + 1);
}
float TextToFloat(const char* text) {
  return FieldTextToFloat(text, std::strlen(text) + 1);
}

struct FloatTextCase {
  const char* text;
  std::uint32_t bits;  // the single-precision pattern sent
};

TEST(FieldTextToFloat, ReadsLikeAtofAndRoundsToSingle) {
  const FloatTextCase cases[] = {
      {"", 0x00000000u},
      {"abc", 0x00000000u},
      {".", 0x00000000u},
      {"-", 0x00000000u},
      {"0.1", 0x3DCCCCCDu},
      {"1.0", 0x3F800000u},
      {"2.5", 0x40200000u},
      {"12.5", 0x41480000u},
      {"-1.5", 0xBFC00000u},
      {"+2.5", 0x40200000u},
      {" \t12.5", 0x41480000u},
      {"12.5abc", 0x41480000u},
      {"12.5 7", 0x41480000u},
      {"1,5", 0x3F800000u},  // the comma is never a decimal separator
      {".5", 0x3F000000u},
      {"5.", 0x40A00000u},
      {"1e2", 0x42C80000u},
      {"1E+2", 0x42C80000u},
      {"25e-1", 0x40200000u},
      {"1e", 0x3F800000u},  // an exponent without digits is not read
      {"1e+", 0x3F800000u},
      {"0x10", 0x00000000u},  // no hexadecimal floats, no inf or nan words
      {"inf", 0x00000000u},
      {"nan", 0x00000000u},
      {"-0", 0x80000000u},
      {"1e99", 0x7F800000u},  // beyond the float range: infinity
      {"-1e99", 0xFF800000u},
      {"1e999", 0x7F800000u},  // beyond even the double range
      {"1e-99", 0x00000000u},
      {"-1e-999", 0x80000000u},
      {"1e99999999999999999999", 0x7F800000u},
      {"0.000000000000000000000000000000000000000000000000001e99999", 0x7F800000u},
      {"1000000000000000000000000000000000000000000000000000e-99999", 0x00000000u},
      // Exactly between two floats: ties go to the even pattern.
      {"1.000000059604644775390625", 0x3F800000u},
      {"1.000000178813934326171875", 0x3F800002u},
      // Around the top of the float range: up to half an ulp above the
      // largest float rounds down to it, the tie and above to infinity.
      {"3.4028234e38", 0x7F7FFFFFu},
      {"340282356779733623858607532500980858880", 0x7F7FFFFFu},
      {"340282356779733661637539395458142568448", 0x7F800000u},
      {"-340282356779733623858607532500980858880", 0xFF7FFFFFu},
      {"1e-45", 0x00000001u},  // the smallest subnormal
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatBits(TextToFloat(c.text)), c.bits) << '"' << c.text << '"';
  }
}

TEST(FieldTextToDouble, OutOfRangeLikeAtof) {
  EXPECT_EQ(TextToDouble("1e99"), 1e99);
  EXPECT_EQ(TextToDouble("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(TextToDouble("-1e999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(TextToDouble("1e-999"), 0.0);
  EXPECT_EQ(TextToDouble("4.9e-324"), std::numeric_limits<double>::denorm_min());
}

TEST(FieldTextToDouble, AgreesWithStrtodOnRandomDecimalTexts) {
  const char alphabet[] = "0123456789..eE+- ";
  std::mt19937 random(11u);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<int> length(0, 24);
  for (int round = 0; round < 50000; ++round) {
    char text[32] = {};
    const int n = length(random);
    for (int i = 0; i < n; ++i) text[i] = alphabet[pick(random)];
    const double expected = std::strtod(text, nullptr);  // the "C" locale of the test
    const double got = FieldTextToDouble(text, sizeof text);
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << '"' << text << '"';
  }
}

TEST(FieldText, ReadsNoFurtherThanCapacity) {
  const std::unique_ptr<char[]> unterminated(new char[6]);
  std::memcpy(unterminated.get(), "125.75", 6);
  EXPECT_EQ(FieldTextToDouble(unterminated.get(), 6), 125.75);
  EXPECT_EQ(FieldTextToInt(unterminated.get(), 6), 125);
  EXPECT_EQ(FieldTextToDouble(unterminated.get(), 2), 12.0);
  EXPECT_EQ(FieldTextToInt(unterminated.get(), 2), 12);
  std::memcpy(unterminated.get(), "1.5e+7", 6);
  EXPECT_EQ(FieldTextToDouble(unterminated.get(), 5), 1.5);  // "1.5e+" without its digit
  EXPECT_EQ(FieldTextToDouble(unterminated.get(), 6), 1.5e7);
  EXPECT_EQ(FieldTextToDouble(nullptr, 6), 0.0);
  EXPECT_EQ(FieldTextToInt(nullptr, 6), 0);
}

TEST(FieldTextToInt, ReadsLikeAtoiAndSaturates) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"12.5", 12},
      {"-1", -1},
      {"+7", 7},
      {" \t42", 42},
      {"12abc", 12},
      {"- 1", 0},
      {"00009", 9},
      {"65535", 65535},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"99999999999999999999999", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"-99999999999999999999999", INT32_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FieldTextToInt(c.text, std::strlen(c.text) + 1), c.value) << '"' << c.text << '"';
  }
}

// Sets LC_NUMERIC to a locale with a comma as decimal separator for the
// lifetime of the object, if the system has one.
class CommaLocale {
 public:
  CommaLocale() {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    previous_ = previous != nullptr ? previous : "C";
    for (const char* name :
         {"ru_RU.UTF-8", "ru_RU.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
      if (std::setlocale(LC_NUMERIC, name) != nullptr &&
          std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
        active_ = true;
        return;
      }
    }
    std::setlocale(LC_NUMERIC, previous_.c_str());
  }
  ~CommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
  bool Active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

TEST(FieldText, PointIsTheSeparatorWhateverTheLocale) {
  const CommaLocale comma;
  if (!comma.Active()) {
    GTEST_SKIP() << "no locale with a decimal comma here (generate ru_RU.UTF-8 with localedef)";
  }
  ASSERT_EQ(std::strtod("12,5", nullptr), 12.5);  // the locale does change the C library
  EXPECT_EQ(TextToDouble("12.5"), 12.5);
  EXPECT_EQ(TextToDouble("12,5"), 12.0);
  EXPECT_EQ(FloatBits(TextToFloat("0.1")), 0x3DCCCCCDu);
  EXPECT_EQ(FieldTextToInt("12,5", 5), 12);
}

}  // namespace
