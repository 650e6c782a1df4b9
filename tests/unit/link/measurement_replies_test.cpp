/*
 * Builds a reply byte by byte with the frame encoders and checks that decoding gives the same
 * values back. MeasurementsReply supplies a complete frame, which a test uses as it is or changes
 * in one place before decoding. The last test covers refusal, for a wrong length or a null buffer.
 */
#include "link/measurement_replies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "link/frame_codec.h"

namespace {

// A ReadMeasurements reply with every value at its place and the unused
// bytes filled with a pattern that must not leak into any value.
struct MeasurementsReply {
  std::uint8_t bytes[kMeasurementsReplyLength];
  MeasurementsReply() {
    // The fill must come first, since the assignments below overwrite their own places in it.
    for (std::uint8_t& b : bytes) b = 0xA5;
    bytes[0] = 0x01;
    bytes[1] = 0x04;
    bytes[2] = 36;
    EncodeFloat(3.5f, bytes + 3);
    EncodeFloat(-0.25f, bytes + 7);
    EncodeFloat(12.34f, bytes + 11);
    EncodeFloat(123.5f, bytes + 15);
    // Above 32767 on purpose: read as a signed 16-bit value, the same bytes would give -25536.
    EncodeInt16(40000, bytes + 19);
    EncodeInt16(7, bytes + 21);
    bytes[24] = 55;
    bytes[28] = 26;
    bytes[32] = 0x81;
    EncodeFloat(12.5f, bytes + 33);
    bytes[38] = 3;
  }
};

TEST(DecodeMeasurements, TakesEveryValueFromItsBytePosition) {
  MeasurementsReply reply;
  Measurements m;
  ASSERT_TRUE(DecodeMeasurements(reply.bytes, sizeof reply.bytes, &m));
  // Exact comparison is right even for 12.34f, which has no exact binary form: both sides are the
  // same rounded float.
  EXPECT_EQ(m.p1, 3.5f);
  EXPECT_EQ(m.p2, -0.25f);
  EXPECT_EQ(m.temperature, 12.34f);
  EXPECT_EQ(m.flow, 123.5f);
  EXPECT_EQ(m.svrlCalculated, 40000);
  EXPECT_EQ(m.svrlActual, 7);
  EXPECT_EQ(m.stepPercent, 55);
  EXPECT_EQ(m.failureCode, 26);
  EXPECT_EQ(m.valveBits, 0x81);
  EXPECT_EQ(m.battery, 12.5f);
  EXPECT_EQ(m.mode, 3);
}

TEST(DecodeMeasurements, KeepsEveryFloatPatternAsItCame) {
  const float patterns[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            -0.0f};
  for (float value : patterns) {
    MeasurementsReply reply;
    EncodeFloat(value, reply.bytes + 3);
    Measurements m;
    ASSERT_TRUE(DecodeMeasurements(reply.bytes, sizeof reply.bytes, &m));
    // NaN compares unequal even to itself, so it needs its own check.
    if (std::isnan(value)) {
      EXPECT_TRUE(std::isnan(m.p1));
    } else {
      EXPECT_EQ(m.p1, value);
      // -0.0f equals 0.0f, so only the sign bit shows that the zero kept its sign.
      EXPECT_EQ(std::signbit(m.p1), std::signbit(value));
    }
  }
}

TEST(DecodeReplies, RefuseAnyOtherLengthAndLeaveTheResultAlone) {
  MeasurementsReply reply;
  Measurements m;
  // Differs from the 3 in the frame, so a decoder that stored the mode before refusing would be
  // noticed.
  m.mode = 99;
  EXPECT_FALSE(DecodeMeasurements(reply.bytes, kMeasurementsReplyLength - 1, &m));
  EXPECT_FALSE(DecodeMeasurements(nullptr, kMeasurementsReplyLength, &m));
  EXPECT_EQ(m.mode, 99);

  const std::uint8_t power[kPowerStatusReplyLength] = {0x01, 0x02, 0x01, 0x01, 0x00, 0x00};
  PowerStatus p;
  EXPECT_FALSE(DecodePowerStatus(power, 5, &p));
  ASSERT_TRUE(DecodePowerStatus(power, sizeof power, &p));
  EXPECT_EQ(p.input, 0x01);
}

}  // namespace
