// The poll thread and the POSIX port over a real pty pair against regsim:
// exact bytes both ways, five attempts against silence, a corrupted reply,
// a late tail, the order of queued requests, and the simulator vanishing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fakes/poll_rig.h"
#include "fakes/regsim_peer.h"
#include "link/frame_codec.h"
#include "link/request_catalogue.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

class PollLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RegsimPeer::SocatAvailable()) GTEST_SKIP() << "socat is not installed: link tests skipped";
    std::string error;
    ASSERT_TRUE(peer.Start(RegsimPeer::RegsimPath(ORB_REGSIM_PATH),
                           {"--address", "01", "--no-noise", "--no-plant"}, &error))
        << error;
    rig.sources.SetAddress("01");
    ASSERT_TRUE(rig.OpenLink(peer.TerminalSide().c_str()));
    rig.StartPollThread();
  }

  void ExpectOk(const std::string& command) {
    const std::string answer = peer.Command(command);
    ASSERT_EQ(answer.rfind("ok", 0), 0u) << command << " -> " << answer;
  }

  bool WaitForReplies(std::size_t count, std::chrono::milliseconds timeout) {
    return rig.events.WaitUntil([count](const auto& e) { return e.replies.size() >= count; },
                                timeout);
  }

  Bytes FrameOf(RequestKind kind) {
    RequestSlot slot{};
    BuildRequest(kind, 0, 0, rig.sources.ValuesOf(kind), slot);
    return Bytes(slot.frame, slot.frame + slot.frameLength);
  }

  // The requests regsim saw, answered or not.
  std::vector<FrameLogLine> Requests() { return peer.FrameLog({"in", "ignored", "bad"}); }

  RegsimPeer peer;
  PollRig rig;
};

TEST_F(PollLinkTest, RemoteConnectRoundTripCarriesTheExactBytesBothWays) {
  rig.Enqueue(RequestKind::RemoteConnect);
  ASSERT_TRUE(WaitForReplies(1, 5s));
  rig.Stop();

  const std::vector<FrameLogLine> in = peer.FrameLog({"in"});
  const std::vector<FrameLogLine> out = peer.FrameLog({"out"});
  ASSERT_EQ(in.size(), 1u);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(in[0].bytes, (Bytes{0x01, 0x04, 0x00, 0x20, 0x00, 0x01, 0x30, 0x00}));
  EXPECT_EQ(rig.events.replies[0].kind, RequestKind::RemoteConnect);
  EXPECT_EQ(rig.events.replies[0].bytes, out[0].bytes);
  EXPECT_EQ(out[0].bytes.size(), 7u);
}

TEST_F(PollLinkTest, SilentControllerGetsFiveAttemptsOfARemoteConnectAndTheLinkStays) {
  ExpectOk("silent on");
  rig.Enqueue(RequestKind::RemoteConnect);
  ASSERT_TRUE(
      rig.events.WaitUntil([](const auto& e) { return e.remoteConnectFailures == 1; }, 15s));
  EXPECT_TRUE(rig.link.IsHeld());
  rig.Stop();

  const std::vector<FrameLogLine> requests = Requests();
  ASSERT_EQ(requests.size(), 5u);
  std::string gaps;
  for (std::size_t i = 1; i < requests.size(); ++i) {
    const double gap = requests[i].ms - requests[i - 1].ms;
    gaps += " " + std::to_string(static_cast<int>(gap));
    // 50 ms + write + 200 ms + 900 ms read time-out = 1150 ms and a little.
    EXPECT_GT(gap, 1000.0);
    EXPECT_LT(gap, 2500.0);
  }
  std::printf("time between the attempts of an unanswered RemoteConnect (ms):%s\n", gaps.c_str());
  EXPECT_EQ(rig.events.replies.size(), 0u);
}

TEST_F(PollLinkTest, CorruptedChecksumFailsOneAttemptAndTheNextSucceeds) {
  ExpectOk("corrupt-next");
  rig.Enqueue(RequestKind::RemoteConnect);
  ASSERT_TRUE(WaitForReplies(1, 5s));
  rig.Stop();

  const std::vector<FrameLogLine> out = peer.FrameLog({"out"});
  ASSERT_EQ(Requests().size(), 2u);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FALSE(ReplyChecksumValid(out[0].bytes.data(), out[0].bytes.size()));
  EXPECT_EQ(rig.events.replies[0].bytes, out[1].bytes);
}

TEST_F(PollLinkTest, LateTailIsDiscardedAndTheRequestSucceedsWithAWholeReply) {
  // The head of the reply waits about 190 ms for the read, which then ends on
  // its 200 ms interval time-out with 4 bytes; the last 3 bytes, sent 415 ms
  // after the head, arrive in the 50 ms before the next attempt's purge.
  ExpectOk("late-tail 415 3");
  rig.Enqueue(RequestKind::RemoteConnect);
  ASSERT_TRUE(WaitForReplies(1, 10s));
  rig.Stop();

  const std::vector<FrameLogLine> requests = Requests();
  std::printf("late tail: served at attempt %zu\n", requests.size());
  EXPECT_GE(requests.size(), 2u);
  const Bytes& handled = rig.events.replies[0].bytes;
  EXPECT_EQ(handled, peer.FrameLog({"out"}).back().bytes);
  EXPECT_TRUE(ReplyChecksumValid(handled.data(), handled.size()));
  EXPECT_EQ(rig.events.linkFailures, 0);
}

TEST_F(PollLinkTest, QueuedRequestsAreServedInTheOrderQueued) {
  rig.signals.remConn.Set();
  const std::vector<RequestKind> kinds = {RequestKind::ReadMeasurements, RequestKind::ReadRefs,
                                          RequestKind::ReadPowerStatus,
                                          RequestKind::ReadFilterSettings};
  for (RequestKind kind : kinds) rig.Enqueue(kind);
  ASSERT_TRUE(WaitForReplies(kinds.size(), 10s));
  rig.Stop();

  const std::vector<FrameLogLine> in = peer.FrameLog({"in"});
  ASSERT_EQ(in.size(), kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(in[i].bytes, FrameOf(kinds[i]));
    EXPECT_EQ(rig.events.replies[i].kind, kinds[i]);
    EXPECT_EQ(rig.events.replies[i].bytes.size(), ExpectedReplyLength(kinds[i]));
  }
}

// A reply with a good checksum: `bytes` followed by the checksum.
Bytes WithChecksum(Bytes bytes) {
  const std::uint16_t crc = FrameCrc(bytes.data(), bytes.size());
  bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
  bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  return bytes;
}

// A controller that sends its measurement reply a second time a second later,
// while the terminal reads the ReadRefs reply of the same length: that late
// function-4 reply is a failed attempt of ReadRefs, never its reply; the
// next attempt gets the real one.
TEST_F(PollLinkTest, ALateReplyOfAnotherFunctionIsNeverTakenForTheNextRequest) {
  peer.KillRegsim();  // the test plays the controller itself
  PosixSerialPort controller;
  ASSERT_EQ(controller.Open(peer.SimulatorSide().c_str()), DeviceOutcome::Ok);
  ASSERT_EQ(controller.ApplyLineSettings(), DeviceOutcome::Ok);
  LinkTimeouts patient;
  patient.readTotalConstant = 5000;
  ASSERT_EQ(controller.ApplyTimeouts(patient), DeviceOutcome::Ok);
  Bytes measurements = {0x01, 0x04, 36};
  Bytes refs = {0x01, 0x03, 36};
  for (std::uint8_t i = 0; i < 36; ++i) {
    measurements.push_back(static_cast<std::uint8_t>(0x40 + i));
    refs.push_back(static_cast<std::uint8_t>(0x80 + i));
  }
  measurements = WithChecksum(measurements);
  refs = WithChecksum(refs);
  ASSERT_EQ(measurements.size(), ExpectedReplyLength(RequestKind::ReadRefs));

  rig.signals.remConn.Set();
  rig.Enqueue(RequestKind::ReadMeasurements);
  rig.Enqueue(RequestKind::ReadRefs);
  std::vector<Bytes> requests;
  std::thread play([&] {
    std::uint8_t frame[8];
    std::uint32_t got = 0;
    for (int i = 0; i < 3; ++i) {
      if (!controller.Read(frame, sizeof frame, &got) || got != sizeof frame) return;
      requests.emplace_back(frame, frame + got);
      if (i == 0) {
        controller.Write(measurements.data(), static_cast<std::uint32_t>(measurements.size()));
        std::this_thread::sleep_for(1s);  // the same reply again, late
        controller.Write(measurements.data(), static_cast<std::uint32_t>(measurements.size()));
      } else if (i == 2) {  // the second attempt of ReadRefs
        controller.Write(refs.data(), static_cast<std::uint32_t>(refs.size()));
      }
    }
  });
  const bool served = WaitForReplies(2, 15s);
  rig.Stop();
  controller.AbortPending();
  play.join();

  ASSERT_TRUE(served);
  EXPECT_EQ(requests,
            (std::vector<Bytes>{FrameOf(RequestKind::ReadMeasurements),
                                FrameOf(RequestKind::ReadRefs), FrameOf(RequestKind::ReadRefs)}));
  EXPECT_EQ(rig.events.replies[0].kind, RequestKind::ReadMeasurements);
  EXPECT_EQ(rig.events.replies[0].bytes, measurements);
  EXPECT_EQ(rig.events.replies[1].kind, RequestKind::ReadRefs);
  EXPECT_EQ(rig.events.replies[1].bytes, refs);
}

enum class Vanishing { Socat, Regsim };

class PollLinkVanishingTest : public PollLinkTest,
                              public ::testing::WithParamInterface<Vanishing> {};

TEST_P(PollLinkVanishingTest, LostPeerEndsInTheTeardownWithoutABusyLoop) {
  rig.signals.remConn.Set();
  rig.Enqueue(RequestKind::ReadPowerStatus);
  ASSERT_TRUE(WaitForReplies(1, 5s));
  if (GetParam() == Vanishing::Socat) {
    peer.KillSocat();
  } else {
    peer.KillRegsim();
  }
  // A hung-up pty fails each read at once; a silent peer costs 50 + 200 +
  // 800 ms per attempt of this 6-byte reply.
  rig.Enqueue(RequestKind::ReadPowerStatus);
  ASSERT_TRUE(rig.events.WaitUntil([](const auto& e) { return e.linkFailures == 1; }, 20s));
  EXPECT_FALSE(rig.link.IsHeld());
  EXPECT_FALSE(rig.signals.connect.IsSet());

  // Waiting for a link again: blocked on the work signal, next to no CPU.
  const auto before = rig.PollThreadCpuTime();
  std::this_thread::sleep_for(500ms);
  const auto used = rig.PollThreadCpuTime() - before;
  std::printf("poll thread CPU while waiting for a link: %.2f ms in 500 ms\n",
              std::chrono::duration<double, std::milli>(used).count());
  EXPECT_LT(used, 100ms);
  rig.Stop();
  EXPECT_EQ(rig.events.replies.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Peers, PollLinkVanishingTest,
                         ::testing::Values(Vanishing::Socat, Vanishing::Regsim),
                         [](const ::testing::TestParamInfo<Vanishing>& instance) {
                           return instance.param == Vanishing::Socat ? "socat" : "regsim";
                         });

}  // namespace
