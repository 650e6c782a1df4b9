/*
 * Lays out reply bytes by hand and checks that each decoder picks its values from the right
 * positions. A test starts from a Reply with a filled buffer, writes known values over chosen
 * offsets, decodes and compares; the echo test uses a plain array instead. The return value tells
 * success from refusal, and each test also offers a length one byte off, which must be refused.
 */
#include "link/setpoint_replies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "link/frame_codec.h"

namespace {

// Replies with every value at its place and the unused bytes filled with a
// pattern that must not leak into any value.
template <std::uint32_t Length>
struct Reply {
  std::uint8_t bytes[Length + 1];  // one more, to offer a reply that is too long
  Reply() {
    std::memset(bytes, 0xA5, sizeof bytes);
    bytes[0] = 0x01;
    bytes[1] = 0x03;
  }
  void Float(std::uint32_t at, float value) { EncodeFloat(value, bytes + at); }
  void Int16(std::uint32_t at, std::int32_t value) { EncodeInt16(value, bytes + at); }
};

TEST(DecodeRefs, TakesTheNineSetpointsFromTheirBytePositions) {
  Reply<kRefsReplyLength> reply;
  const float values[9] = {
      1.5f, -2.25f, 3.0f, 4.5f, 250.0f, 6.5f, 5.0f, 4.0f, std::numeric_limits<float>::infinity()};
  // Values start at byte 3 and take four bytes each, so the ninth starts at 3 + 4 * 8 = 35. Byte 2
  // keeps the fill 0xA5 and decoding must still succeed, so a decoder may not reject a reply for
  // that byte.
  for (std::uint32_t k = 0; k < 9; ++k) reply.Float(3 + 4 * k, values[k]);
  SetpointRefs refs;
  ASSERT_TRUE(DecodeRefs(reply.bytes, kRefsReplyLength, &refs));
  const float got[9] = {refs.paUpper, refs.paLower,  refs.qaUpper,  refs.qaLower, refs.qaFlow,
                        refs.qmUpper, refs.qmLower1, refs.qmLower2, refs.qmFlow};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(got[k], values[k]) << k;

  // The marker shows whether a refused call has written to the result: paUpper must still be 7 at
  // the end.
  SetpointRefs untouched;
  untouched.paUpper = 7.0f;
  EXPECT_FALSE(DecodeRefs(reply.bytes, kRefsReplyLength - 1, &untouched));
  EXPECT_FALSE(DecodeRefs(reply.bytes, kRefsReplyLength + 1, &untouched));
  EXPECT_FALSE(DecodeRefs(nullptr, kRefsReplyLength, &untouched));
  EXPECT_FALSE(DecodeRefs(reply.bytes, kRefsReplyLength, nullptr));
  EXPECT_EQ(untouched.paUpper, 7.0f);
}

TEST(DecodeParameters, TakesFloatsSixteenBitValuesAndTheFilterByte) {
  Reply<kParametersReplyLength> reply;
  reply.Float(3, 8.0f);
  reply.Float(7, 3.0f);
  reply.Float(11, 0.5f);
  reply.Float(15, 12.5f);
  reply.Float(19, -0.75f);
  // 65535 and 40000 do not fit a signed 16-bit value; they must arrive whole in the unsigned
  // fields.
  const std::int32_t words[8] = {5, 10, 65535, 25, 16, 10, 64, 40000};
  // The words follow the five floats, at bytes 23, 25 and so on to 37, and end just before the
  // pair at 39.
  for (std::uint32_t k = 0; k < 8; ++k) reply.Int16(23 + 2 * k, words[k]);
  reply.bytes[39] = 0x01;  // the high byte of 0049 is not the switch
  reply.bytes[40] = 0x00;
  RegulatorParameters p;
  ASSERT_TRUE(DecodeParameters(reply.bytes, kParametersReplyLength, &p));
  EXPECT_EQ(p.p2Max, 8.0f);
  EXPECT_EQ(p.p2Min, 3.0f);
  EXPECT_EQ(p.deltaP, 0.5f);
  EXPECT_EQ(p.valve1Area, 12.5f);
  EXPECT_EQ(p.forcedModeD, -0.75f);
  const std::uint16_t got[8] = {p.pressurePeriod, p.flowPeriod, p.failureDelay, p.deltaG,
                                p.p1Range,        p.p2Range,    p.valve7Weight, p.valve8Weight};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(got[k], static_cast<std::uint16_t>(words[k])) << k;
  EXPECT_EQ(p.filterSwitch, 0);
  // Byte 39 still holds 0x01, so the pair reads 0x01FF. The result must be 0xFF, not reduced to 0
  // or 1.
  reply.bytes[40] = 0xFF;
  ASSERT_TRUE(DecodeParameters(reply.bytes, kParametersReplyLength, &p));
  EXPECT_EQ(p.filterSwitch, 0xFF);
  EXPECT_FALSE(DecodeParameters(reply.bytes, kParametersReplyLength + 1, &p));
}

TEST(DecodeFilterSettings, TakesThreeSixteenBitValuesAndTheFactor) {
  Reply<kFilterSettingsReplyLength> reply;
  reply.Int16(3, 4);
  reply.Int16(5, 12);
  reply.Int16(7, 65535);
  reply.Float(9, 16.0f);
  FilterSettings s;
  ASSERT_TRUE(DecodeFilterSettings(reply.bytes, kFilterSettingsReplyLength, &s));
  EXPECT_EQ(s.sequence, 4);
  EXPECT_EQ(s.time, 12);
  EXPECT_EQ(s.ptimeDivisor, 65535);
  EXPECT_EQ(s.factor, 16.0f);
  EXPECT_FALSE(DecodeFilterSettings(reply.bytes, kFilterSettingsReplyLength - 1, &s));
}

TEST(DecodeFilterSwitchEcho, TakesTheLowByteOfTheValueWritten) {
  // 01 06 00 49 00 FF: the echo of switching the filter on.
  std::uint8_t echo[kWriteEchoLength] = {0x01, 0x06, 0x00, 0x49, 0x01, 0xFF, 0x00, 0x00};
  std::uint8_t value = 0;
  ASSERT_TRUE(DecodeFilterSwitchEcho(echo, sizeof echo, &value));
  EXPECT_EQ(value, 0xFF);
  echo[5] = 0x00;
  ASSERT_TRUE(DecodeFilterSwitchEcho(echo, sizeof echo, &value));
  EXPECT_EQ(value, 0x00);
  // A marker unlike both earlier results, so a write by the refused call would show.
  value = 7;
  EXPECT_FALSE(DecodeFilterSwitchEcho(echo, sizeof echo - 1, &value));
  EXPECT_EQ(value, 7);
}

}  // namespace
