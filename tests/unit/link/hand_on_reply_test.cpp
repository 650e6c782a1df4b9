/*
 * Checks how HandOnReply turns the raw reply to a request into a call on PollEvents. CallLog
 * implements that interface and writes down each call with its origin, so a test can compare both
 * what was called and how often. The request kind selects the call, and for kinds whose values are
 * decoded the length decides between the values and "not decoded".
 */
#include "link/hand_on_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/frame_codec.h"
#include "link/request_catalogue.h"

namespace {

using K = RequestKind;

// Each call as "name kind", with the origin it came with and the values
// that tell one decoded reply from another.
class CallLog final : public PollEvents {
 public:
  void RemoteConnectAnswered(const ReplyOrigin& o) override {
    Add("answered", K::RemoteConnect, o);
  }
  // Keeps one value from near the start of the reply and one from near its end, enough to show
  // that the bytes were decoded at their offsets.
  void MeasurementsRead(const Measurements& v, const ReplyOrigin& o) override {
    p1 = v.p1;
    mode = v.mode;
    Add("measurements", K::ReadMeasurements, o);
  }
  void PowerStatusRead(const PowerStatus& v, const ReplyOrigin& o) override {
    byte = v.input;
    Add("power", K::ReadPowerStatus, o);
  }
  void RefsRead(const SetpointRefs&, const ReplyOrigin& o) override { Add("refs", K::ReadRefs, o); }
  void ParametersRead(const RegulatorParameters&, const ReplyOrigin& o) override {
    Add("parameters", K::ReadParameters, o);
  }
  void FilterSettingsRead(const FilterSettings&, const ReplyOrigin& o) override {
    Add("filter settings", K::ReadFilterSettings, o);
  }
  void FilterSwitchEchoed(std::uint8_t value, const ReplyOrigin& o) override {
    byte = value;
    Add("filter switch", K::WriteFilterSwitch, o);
  }
  void WriteEchoed(RequestKind kind, const ReplyOrigin& o) override { Add("echo", kind, o); }
  void ReplyNotDecoded(RequestKind kind, const ReplyOrigin& o) override {
    Add("not decoded", kind, o);
  }
  // The two failure events bring no origin, so an empty one is logged. If HandOnReply made such a
  // call, its entry would break the comparison of calls.
  void RemoteConnectFailed() override { Add("remote connect failed", K::RemoteConnect, {}); }
  void LinkFailedOn(std::uint32_t) override { Add("link failed", K::RemoteConnect, {}); }

  // Add appends to both lists, so calls[i] and origins[i] belong to the same call.
  std::vector<std::string> calls;
  std::vector<ReplyOrigin> origins;
  float p1 = 0;
  std::uint8_t mode = 0;
  // Shared by the power status and the filter switch; the later call overwrites the earlier.
  std::uint8_t byte = 0;

 private:
  void Add(const char* name, RequestKind kind, const ReplyOrigin& origin) {
    // The number is the kind's own value, so an echo of WriteValve reads "echo 8".
    calls.push_back(std::string(name) + " " + std::to_string(static_cast<int>(kind)));
    origins.push_back(origin);
  }
};

// Three different numbers, so that origin fields exchanged on the way would show.
constexpr ReplyOrigin kOrigin{7, 42, 9};

// Only the first byte is set, so the length must be at least 1. No function code, byte count or
// checksum is filled in: HandOnReply has to manage with the kind and the length it is given.
std::vector<std::uint8_t> ReplyOf(RequestKind kind, std::uint32_t length) {
  std::vector<std::uint8_t> reply(length, 0);
  reply[0] = 0x01;
  return reply;
}

// Every kind at its catalogue length gives exactly one call of its own, with
// the origin unchanged; a read (and the filter switch's echo) one byte short
// is handed on undecoded; the other echoes and a RemoteConnect's answer are
// not examined.
TEST(HandOnReply, EachKindMakesItsOneCallWithItsOrigin) {
  struct Case {
    RequestKind kind;
    const char* whole;
    const char* oneShort;
  };
  const Case cases[] = {
      {K::RemoteConnect, "answered", "answered"},
      {K::WritePaRefs, "echo", "echo"},
      {K::WriteQaRefs, "echo", "echo"},
      {K::WriteQmRefs, "echo", "echo"},
      {K::WriteRegime, "echo", "echo"},
      {K::SvrlStepUp, "echo", "echo"},
      {K::SvrlStepDown, "echo", "echo"},
      {K::WriteValve, "echo", "echo"},
      {K::ReadMeasurements, "measurements", "not decoded"},
      {K::ReadRefs, "refs", "not decoded"},
      {K::ReadPowerStatus, "power", "not decoded"},
      {K::ReadParameters, "parameters", "not decoded"},
      {K::WriteParameters, "echo", "echo"},
      {K::WriteFilterSwitch, "filter switch", "not decoded"},
      {K::ReadFilterSettings, "filter settings", "not decoded"},
      {K::WriteFilterSettings, "echo", "echo"},
  };
  // A kind added to the catalogue without a row here stops the build.
  static_assert(sizeof cases / sizeof cases[0] == kRequestKindCount, "every kind");
  for (const Case& c : cases) {
    const std::string code = " " + std::to_string(static_cast<int>(c.kind));
    SCOPED_TRACE(code);
    const std::uint32_t length = ExpectedReplyLength(c.kind);
    // The buffer keeps its full length in both rounds; only the length passed on is one less in
    // the second.
    for (std::uint32_t cut : {0u, 1u}) {
      // A new log for each round, so that it holds the calls of this reply alone.
      CallLog log;
      const std::vector<std::uint8_t> reply = ReplyOf(c.kind, length);
      HandOnReply(log, c.kind, reply.data(), length - cut, kOrigin);
      // Checks the number of calls as well as the name. It must be an ASSERT, because origins[0]
      // does not exist if no call was made.
      ASSERT_EQ(log.calls, std::vector<std::string>{(cut == 0 ? c.whole : c.oneShort) + code});
      EXPECT_EQ(log.origins[0].linkGeneration, kOrigin.linkGeneration);
      EXPECT_EQ(log.origins[0].session, kOrigin.session);
      EXPECT_EQ(log.origins[0].change, kOrigin.change);
    }
  }
}

TEST(HandOnReply, HandsOnTheValuesOfTheReplysBytes) {
  CallLog log;
  std::vector<std::uint8_t> measurements = ReplyOf(K::ReadMeasurements, kMeasurementsReplyLength);
  // The first float follows three leading bytes, and the mode is the single byte at 38.
  EncodeFloat(3.5f, measurements.data() + 3);
  measurements[38] = 4;
  HandOnReply(log, K::ReadMeasurements, measurements.data(), kMeasurementsReplyLength, kOrigin);
  EXPECT_EQ(log.p1, 3.5f);
  EXPECT_EQ(log.mode, 4);

  std::vector<std::uint8_t> echo = ReplyOf(K::WriteFilterSwitch, kWriteEchoLength);
  // The switch's value is read from byte 5 of the echo. FFh differs from the log's initial 0, so a
  // missing call could not pass.
  echo[5] = 0xFF;
  HandOnReply(log, K::WriteFilterSwitch, echo.data(), kWriteEchoLength, kOrigin);
  EXPECT_EQ(log.byte, 0xFF);
}

// A RemoteConnect's answer and a write's echo need no bytes; a kind outside
// the 16 hands nothing on.
TEST(HandOnReply, NeedsNoBytesForAnAnswerAndHandsOnNothingOfAnUnknownKind) {
  CallLog log;
  HandOnReply(log, K::RemoteConnect, nullptr, 0, kOrigin);
  HandOnReply(log, K::WriteValve, nullptr, 0, kOrigin);
  // 0 and kRequestKindCount + 1 lie just outside the two ends of the valid range. Neither adds an
  // entry, not even "not decoded".
  HandOnReply(log, static_cast<RequestKind>(0), nullptr, 0, kOrigin);
  HandOnReply(log, static_cast<RequestKind>(kRequestKindCount + 1), nullptr, 0, kOrigin);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"answered 1", "echo 8"}));
}

}  // namespace
