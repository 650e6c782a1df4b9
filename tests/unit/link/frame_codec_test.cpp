/*
 * Pins down the byte layout of floats and 16-bit integers on the wire. A float travels with its
 * low 16-bit word first, and each word with its high byte first. Written-out examples fix that
 * layout, then CountBrokenPatterns compares whole ranges of bit patterns with a formula of its
 * own. ORB_FULL_SWEEPS chooses between all 2^32 patterns and the first 2^24, shared among threads.
 */
#include "link/frame_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct FloatCase {
  float value;
  std::uint8_t wire[4];
};

TEST(FloatEncoding, RegisterSwappedExamples) {
  const FloatCase cases[] = {
      {1.0f, {0x00, 0x00, 0x3F, 0x80}},  {2.5f, {0x00, 0x00, 0x40, 0x20}},
      {12.5f, {0x00, 0x00, 0x41, 0x48}}, {-1.5f, {0x00, 0x00, 0xBF, 0xC0}},
      {0.1f, {0xCC, 0xCD, 0x3D, 0xCC}},  {0.0f, {0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    std::uint8_t wire[4] = {};
    EncodeFloat(c.value, wire);
    EXPECT_EQ(std::memcmp(wire, c.wire, 4), 0) << c.value;
    EXPECT_EQ(DecodeFloat(c.wire), c.value);
  }
}

// Encodes and decodes patterns [first, last] and counts those that come out
// changed or in another byte order.
std::uint64_t CountBrokenPatterns(std::uint64_t first, std::uint64_t last) {
  std::uint64_t broken = 0;
  // The counter has 64 bits because last may be FFFFFFFFh; a 32-bit one would wrap to 0 and never
  // pass it.
  for (std::uint64_t p = first; p <= last; ++p) {
    const auto pattern = static_cast<std::uint32_t>(p);
    float value;
    std::memcpy(&value, &pattern, sizeof value);
    std::uint8_t wire[4];
    EncodeFloat(value, wire);
    // Swaps the two words: 3F800000h (1.0) becomes 00003F80h, the bytes 00 00 3F 80.
    const std::uint32_t expectedWire = ((pattern & 0xFFFFu) << 16) | (pattern >> 16);
    const std::uint32_t gotWire = (std::uint32_t{wire[0]} << 24) | (std::uint32_t{wire[1]} << 16) |
                                  (std::uint32_t{wire[2]} << 8) | wire[3];
    const float decoded = DecodeFloat(wire);
    std::uint32_t back;
    std::memcpy(&back, &decoded, sizeof back);
    // Compares bits, since a NaN never equals itself and -0 equals 0 as floats. The | counts a
    // pattern once even if both checks fail.
    broken += (gotWire != expectedWire) | (back != pattern);
  }
  return broken;
}

std::uint64_t CountBrokenPatternsInParallel(std::uint64_t count) {
  // hardware_concurrency may return 0, which would leave nothing to divide by.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::uint64_t> broken{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    // Neighbouring ranges meet without gap or overlap: a count of 10 on 3 threads gives 0-2, 3-5
    // and 6-9. The count must not be below the number of threads, or the first range's last would
    // wrap below 0.
    const std::uint64_t first = count * t / threads;
    const std::uint64_t last = count * (t + 1) / threads - 1;
    workers.emplace_back([&broken, first, last] { broken += CountBrokenPatterns(first, last); });
  }
  for (auto& worker : workers) worker.join();
  return broken.load();
}

TEST(FloatEncoding, SpecialPatternsSurviveUnchanged) {
  // Includes signalling NaNs such as 7F800001h, which a floating-point conversion on the way could
  // turn quiet and so change.
  const std::uint32_t patterns[] = {0x7FC00000u, 0x7F800001u, 0xFFFFFFFFu, 0x7FBFFFFFu,
                                    0x80000000u, 0x00000001u, 0x7F800000u, 0xFF800000u};
  for (const std::uint32_t pattern : patterns) {
    EXPECT_EQ(CountBrokenPatterns(pattern, pattern), 0u) << std::hex << pattern;
  }
  EXPECT_EQ(CountBrokenPatterns(0x7F800000u, 0x7F900000u), 0u);  // signalling NaNs and more
}

#ifdef ORB_FULL_SWEEPS
TEST(FloatEncoding, EveryPatternSurvivesBothDirections) {
  EXPECT_EQ(CountBrokenPatternsInParallel(std::uint64_t{1} << 32), 0u);
}
#else
TEST(FloatEncoding, FirstPatternsSurviveBothDirections) {
  EXPECT_EQ(CountBrokenPatternsInParallel(std::uint64_t{1} << 24), 0u);
}
#endif

// Values beyond 16 bits lose their upper part, as 12345h becomes 2345h. Decoding is unsigned, so
// -1 comes back as FFFFh.
TEST(Int16Encoding, LowSixteenBitsHighByteFirst) {
  const struct {
    std::int32_t value;
    std::uint8_t wire[2];
    std::uint16_t decoded;
  } cases[] = {
      {300, {0x01, 0x2C}, 300},          {12, {0x00, 0x0C}, 12},
      {-1, {0xFF, 0xFF}, 0xFFFF},        {65535, {0xFF, 0xFF}, 0xFFFF},
      {0x12345, {0x23, 0x45}, 0x2345},   {INT32_MIN, {0x00, 0x00}, 0},
      {INT32_MAX, {0xFF, 0xFF}, 0xFFFF}, {-32768, {0x80, 0x00}, 0x8000},
  };
  for (const auto& c : cases) {
    std::uint8_t wire[2] = {};
    EncodeInt16(c.value, wire);
    EXPECT_EQ(wire[0], c.wire[0]) << c.value;
    EXPECT_EQ(wire[1], c.wire[1]) << c.value;
    EXPECT_EQ(DecodeInt16(wire), c.decoded) << c.value;
  }
}

}  // namespace
