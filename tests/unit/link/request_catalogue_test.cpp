/*
 * Checks the bytes that BuildRequest writes for a request against a table of complete wire frames.
 * A case feeds its address and texts into a TestSources, takes the values for its kind from there,
 * and builds into a slot filled beforehand with a marker byte. The finished slot is then compared
 * with the table for frame, lengths and kind, and for stray writes behind the frame. A tally of
 * the kinds covered makes the test fail when a kind has no case.
 */
#include "link/request_catalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fakes/std_seams.h"

namespace {

// Writes bytes as two-digit uppercase hex with single spaces between them, the same form as the
// frames in the table, so a mismatch shows both frames as text. The four-byte buffer just holds a
// space, two digits and the terminator. A count of 0 gives an empty string.
std::string Hex(const std::uint8_t* bytes, std::uint32_t count) {
  std::string text;
  for (std::uint32_t i = 0; i < count; ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", bytes[i]);
    text += byte;
  }
  return text;
}

struct FrameCase {
  const char* name;
  RequestKind kind;
  std::uint8_t firstArgument;
  std::uint8_t secondArgument;
  const char* address;
  // Pairs of control number and the text stored under it. A control may be left out to test a
  // missing text: the WriteQmRefs case has no entry for 42, and its frame carries four zero bytes
  // there, as it does for the "abc" of 43.
  std::vector<std::pair<int, const char*>> storedTexts;
  const char* frame;  // the whole frame on the wire, checksum included
  // Length of the whole reply, not of its data. ReadRefs asks for 0x12 = 18 registers, so its
  // reply has 3 leading bytes, 36 data bytes and 2 checksum bytes, 41 in all.
  std::uint32_t replyLength;
};

using K = RequestKind;

// Floats travel low word first, with the high byte first inside a word: 0.1 is 3DCCCCCD and
// appears as CC CD 3D CC. Integers take one word, and "-1" and "65535" both give FF FF.
// WriteParameters mixes the two in wire order, which is not the order of the control numbers.
const std::vector<FrameCase>& FrameCases() {
  static const std::vector<FrameCase> cases = {
      {"RemoteConnect", K::RemoteConnect, 0, 0, "01", {}, "01 04 00 20 00 01 30 00", 7},
      {"RemoteConnect to 1F", K::RemoteConnect, 0, 0, "1F", {}, "1F 04 00 20 00 01 33 BE", 7},
      {"WritePaRefs",
       K::WritePaRefs,
       0,
       0,
       "01",
       {{35, "1.0"}, {36, "2.5"}},
       "01 10 00 25 00 04 08 00 00 3F 80 00 00 40 20 0F 00",
       8},
      {"WriteQaRefs",
       K::WriteQaRefs,
       0,
       0,
       "01",
       {{37, "12.5"}, {38, "-1.5"}, {39, "0250.0"}},
       "01 10 00 29 00 06 0C 00 00 41 48 00 00 BF C0 00 00 43 7A 7A 46",
       8},
      {"WriteQmRefs with an empty and a non-numeric text",
       K::WriteQmRefs,
       0,
       0,
       "01",
       {{40, "01.50"}, {41, "0.1"}, {43, "abc"}},
       "01 10 00 2F 00 08 10 00 00 3F C0 CC CD 3D CC 00 00 00 00 00 00 00 00 B4 94",
       8},
      {"WriteRegime QM", K::WriteRegime, 5, 0, "01", {}, "01 06 00 24 00 05 09 C2", 8},
      {"WriteRegime to the empty address",
       K::WriteRegime,
       1,
       0,
       "",
       {},
       "00 06 00 24 00 01 09 D0",
       8},
      {"SvrlStepUp", K::SvrlStepUp, 0, 0, "01", {}, "01 05 00 09 FF 00 5C 38", 8},
      {"SvrlStepDown", K::SvrlStepDown, 0, 0, "01", {}, "01 05 00 09 00 00 1D C8", 8},
      {"WriteValve 3 on", K::WriteValve, 3, 255, "01", {}, "01 05 00 03 FF 00 7C 3A", 8},
      {"WriteValve 3 off", K::WriteValve, 3, 0, "01", {}, "01 05 00 03 00 00 3D CA", 8},
      {"ReadMeasurements", K::ReadMeasurements, 0, 0, "01", {}, "01 04 00 13 00 12 81 C2", 41},
      {"ReadRefs", K::ReadRefs, 0, 0, "01", {}, "01 03 00 25 00 12 D4 0C", 41},
      {"ReadPowerStatus", K::ReadPowerStatus, 0, 0, "01", {}, "01 02 00 12 00 01 19 CF", 6},
      {"ReadParameters", K::ReadParameters, 0, 0, "01", {}, "01 03 00 37 00 13 B5 C9", 43},
      {"WriteParameters: five floats, then eight integers",
       K::WriteParameters,
       0,
       0,
       "01",
       {{104, "10.5"},
        {105, "2.25"},
        {103, "0.5"},
        {106, "1234.5"},
        {108, "1.0"},
        {100, "1"},
        {101, "2"},
        {102, "300"},
        {107, "4"},
        {109, "16"},
        {110, "25"},
        {111, "-1"},
        {112, "65535"}},
       "01 10 00 37 00 12 24 00 00 41 28 00 00 40 10 00 00 3F 00 50 00 44 9A 00 00 3F 80 00 01 00 "
       "02 01 2C 00 04 00 10 00 19 FF FF FF FF BE A2",
       8},
      {"WriteFilterSwitch on",
       K::WriteFilterSwitch,
       255,
       0,
       "01",
       {},
       "01 06 00 49 00 FF 18 5C",
       8},
      {"WriteFilterSwitch off", K::WriteFilterSwitch, 0, 0, "01", {}, "01 06 00 49 00 00 58 1C", 8},
      {"ReadFilterSettings", K::ReadFilterSettings, 0, 0, "01", {}, "01 03 00 4A 00 05 A4 1F", 15},
      {"WriteFilterSettings: three integers, then the float",
       K::WriteFilterSettings,
       0,
       0,
       "01",
       {{137, "3"}, {139, "100"}, {141, "12.5"}, {135, "0.1"}},
       "01 10 00 4A 00 05 0A 00 03 00 64 00 0C CC CD 3D CC D5 2F",
       8},
  };
  return cases;
}

TEST(RequestCatalogue, BuildsTheExactFrameOfEveryKind) {
  // Indexed by the kind's own code, which starts at 1, so the array has one extra element and
  // index 0 stays unused.
  bool kindSeen[kRequestKindCount + 1] = {};
  for (const FrameCase& c : FrameCases()) {
    SCOPED_TRACE(c.name);
    TestSources sources;
    sources.SetAddress(c.address);
    for (const auto& [control, text] : c.storedTexts) sources.SetText(control, text);
    RequestSlot slot;
    // The marker shows up in a field that BuildRequest leaves unset, and lets the loop below find
    // bytes written after the frame.
    std::memset(&slot, 0xAA, sizeof slot);

    BuildRequest(c.kind, c.firstArgument, c.secondArgument, sources.ValuesOf(c.kind), slot);

    EXPECT_EQ(Hex(slot.frame, slot.frameLength), c.frame);
    // A byte takes two digits and a space, except that the last has no space: 23 characters give
    // 24 / 3 = 8 bytes.
    EXPECT_EQ(slot.frameLength, (std::strlen(c.frame) + 1) / 3);
    EXPECT_EQ(slot.replyLength, c.replyLength);
    EXPECT_EQ(ExpectedReplyLength(c.kind), c.replyLength);
    EXPECT_EQ(slot.kind, c.kind);
    // Requests end in the same kind of checksum as replies, so the reply check can be applied to
    // them.
    EXPECT_TRUE(ReplyChecksumValid(slot.frame, slot.frameLength));
    ASSERT_LE(slot.frameLength, kRequestFrameCapacity);
    for (std::uint32_t i = slot.frameLength; i < kRequestFrameCapacity; ++i) {
      ASSERT_EQ(slot.frame[i], 0xAA) << "byte " << i << " written beyond the frame";
    }
    kindSeen[static_cast<int>(c.kind)] = true;
  }
  for (int code = 1; code <= kRequestKindCount; ++code) {
    EXPECT_TRUE(kindSeen[code]) << "no frame case for kind " << code;
  }
}

// The codes 0 and 17 lie directly on either side of the sixteen kinds in the table, so an
// off-by-one in the range check would show here.
TEST(RequestCatalogue, UnknownKindsHaveNoReply) {
  EXPECT_EQ(ExpectedReplyLength(static_cast<RequestKind>(0)), 0u);
  EXPECT_EQ(ExpectedReplyLength(static_cast<RequestKind>(17)), 0u);
}

}  // namespace
