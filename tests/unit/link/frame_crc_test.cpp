/*
 * Compares FrameCrc with known values and with a bit-by-bit calculation, then checks how
 * ReplyChecksumValid uses it on whole frames. FrameCrc returns the checksum in wire order, its
 * high byte being sent first, so conventional CRC values pass through WireOrderCrc before they are
 * compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "fakes/bitwise_crc.h"
#include "link/frame_codec.h"

namespace {

TEST(FrameCrc, KnownValues) {
  const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(FrameCrc(check, sizeof check), WireOrderCrc(0x4B37));  // the CRC-16/MODBUS check value

  const std::uint8_t remoteConnect[] = {0x01, 0x04, 0x00, 0x20, 0x00, 0x01};
  EXPECT_EQ(FrameCrc(remoteConnect, sizeof remoteConnect), 0x3000);  // on the wire: 30 00

  // With no bytes the initial value comes back, and a null pointer is accepted.
  EXPECT_EQ(FrameCrc(nullptr, 0), 0xFFFF);
}

TEST(FrameCrc, EveryTableEntryMatchesBitwiseCrc) {
  // The first byte b looks up entry FFh xor b of both tables.
  for (int b = 0; b < 256; ++b) {
    // The xor is one-to-one, so 256 different bytes reach all 256 entries.
    const auto byte = static_cast<std::uint8_t>(b);
    ASSERT_EQ(FrameCrc(&byte, 1), WireOrderCrc(BitwiseCrc16Modbus(&byte, 1))) << "byte " << b;
  }
}

TEST(FrameCrc, MatchesBitwiseCrcOverRandomRanges) {
  // A fixed seed repeats the same bytes on the next run, so a failure can be reproduced.
  std::mt19937 random(20240611u);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> bytes(255);
  for (int round = 0; round < 2000; ++round) {
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    // Runs through the lengths 0 to 255, each at least seven times in 2000 rounds; 255 is also the
    // size of the buffer.
    const auto count = static_cast<std::size_t>(round % 256);
    ASSERT_EQ(FrameCrc(bytes.data(), count), WireOrderCrc(BitwiseCrc16Modbus(bytes.data(), count)))
        << "range of " << count << " bytes";
  }
}

TEST(ReplyChecksumValid, AcceptsOnlyTheChecksumInWireOrder) {
  std::uint8_t reply[] = {0x01, 0x04, 0x02, 0x12, 0x34, 0x00, 0x00};
  const std::uint16_t crc = FrameCrc(reply, 5);
  reply[5] = static_cast<std::uint8_t>(crc >> 8);
  reply[6] = static_cast<std::uint8_t>(crc);
  // With two equal bytes the swap below would change nothing and prove nothing.
  ASSERT_NE(reply[5], reply[6]);
  EXPECT_TRUE(ReplyChecksumValid(reply, sizeof reply));

  std::uint8_t swapped[sizeof reply];
  std::copy(reply, reply + sizeof reply, swapped);
  std::swap(swapped[5], swapped[6]);
  EXPECT_FALSE(ReplyChecksumValid(swapped, sizeof swapped));

  reply[3] ^= 0x01;  // one data bit changed
  EXPECT_FALSE(ReplyChecksumValid(reply, sizeof reply));
}

// In Modbus 83h is function 3 with the exception bit set, so an exception reply passes this check
// too; telling it apart is left to the caller.
TEST(ReplyChecksumValid, IgnoresAddressAndFunctionCode) {
  // Another slave and another function, but a right checksum: accepted.
  std::uint8_t reply[] = {0x7E, 0x83, 0x02, 0x00, 0x00};
  const std::uint16_t crc = FrameCrc(reply, 3);
  reply[3] = static_cast<std::uint8_t>(crc >> 8);
  reply[4] = static_cast<std::uint8_t>(crc);
  EXPECT_TRUE(ReplyChecksumValid(reply, sizeof reply));
}

TEST(ReplyChecksumValid, FramesShorterThanTwoBytesAreNeverValid) {
  const std::uint8_t bytes[] = {0xFF, 0xFF};
  EXPECT_FALSE(ReplyChecksumValid(bytes, 0));
  EXPECT_FALSE(ReplyChecksumValid(bytes, 1));
  // A null pointer is refused whatever the length.
  EXPECT_FALSE(ReplyChecksumValid(nullptr, 7));
  EXPECT_TRUE(ReplyChecksumValid(bytes, 2));  // FFFF is the checksum of nothing
}

}  // namespace
