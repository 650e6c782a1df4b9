// The poll loop against a scripted serial device on a virtual clock: the
// pauses, the remote-session gate, the checks of a reply, the attempts and
// both final failures, a link lost or a queue flushed while a request is
// served, and the periodic poll of the PeekTimer.
#include "link/poll_thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "fakes/recording_poll_events.h"
#include "fakes/scripted_serial.h"
#include "fakes/std_seams.h"
#include "fakes/virtual_clock.h"
#include "link/frame_codec.h"
#include "link/link_handle.h"
#include "link/request_catalogue.h"
#include "link/request_queue.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The function code of the kind's request.
std::uint8_t FunctionOf(RequestKind kind) {
  TestSources sources;
  RequestSlot slot{};
  BuildRequest(kind, 0, 0, sources.ValuesOf(kind), slot);
  return slot.frame[1];
}

// A reply of the length the kind expects, `address` first, with a valid
// checksum and the function code of `as` (the kind itself by default).
Bytes ValidReply(RequestKind kind, std::uint8_t address = 0x01,
                 RequestKind as = static_cast<RequestKind>(0)) {
  Bytes reply(ExpectedReplyLength(kind), 0x00);
  reply[0] = address;
  reply[1] = FunctionOf(static_cast<int>(as) == 0 ? kind : as);
  if (reply.size() > 2) reply[2] = static_cast<std::uint8_t>(reply.size() - 5);
  const std::uint16_t crc = FrameCrc(reply.data(), reply.size() - 2);
  reply[reply.size() - 2] = static_cast<std::uint8_t>(crc >> 8);
  reply[reply.size() - 1] = static_cast<std::uint8_t>(crc & 0xFF);
  return reply;
}

Bytes WithBadChecksum(Bytes reply) {
  reply.back() = static_cast<std::uint8_t>(reply.back() ^ 0x01);
  return reply;
}

// Names the instances of a table by its `name` column.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& instance) {
  return instance.param.name;
}

// The queue lock with an action after each unlock: the moment right after a
// test of the poll thread, where another thread may act.
class HookedQueueLock final : public QueueLock {
 public:
  void Lock() override { mutex_.lock(); }
  void Unlock() override {
    mutex_.unlock();
    if (afterUnlock) afterUnlock();
  }
  std::function<void()> afterUnlock;

 private:
  std::mutex mutex_;
};

int WaitingAll(const RequestQueue& queue) {
  return WaitingRequests(queue, RingId::Main) + WaitingRequests(queue, RingId::Deferred);
}

class PollThreadTest : public ::testing::Test {
 protected:
  PollThreadTest() {
    sources.SetAddress("01");
    link.Open("COM1");
    link.Device().ApplyTimeouts(LinkTimeouts{});
    serial.ops.clear();
    queue.work = &stop;
    signals.connect.notify = &stop;
    signals.connect.Set();
  }

  void Enqueue(RequestKind kind) { EnqueueRequest(queue, sources, kind, 0, 0); }

  // The frame a request of `kind` sends, built like the queue builds it.
  Bytes FrameOf(RequestKind kind) {
    RequestSlot slot{};
    BuildRequest(kind, 0, 0, sources.ValuesOf(kind), slot);
    return Bytes(slot.frame, slot.frame + slot.frameLength);
  }

  // Runs the loop until it waits with nothing that could wake it.
  void RunUntilIdle() {
    RunPollThread(context);
    ASSERT_FALSE(clock.limitReached);
    ASSERT_TRUE(stop.blocked);
  }

  std::vector<Bytes> Written() const {
    std::vector<Bytes> frames;
    for (const SerialOp& op : serial.OpsOf(SerialOpType::Write)) frames.push_back(op.bytes);
    return frames;
  }

  std::vector<std::uint64_t> WriteTimes() const {
    std::vector<std::uint64_t> times;
    for (const SerialOp& op : serial.OpsOf(SerialOpType::Write)) times.push_back(op.atMs);
    return times;
  }

  VirtualClock clock{0, 20000};
  VirtualStop stop{clock};
  ScriptedSerial serial{clock};
  LinkHandle link{serial};
  HookedQueueLock lock;
  RequestQueue queue{lock};
  TestSignals signals;
  TestSources sources;
  RecordingPollEvents events;
  PollThreadContext context{queue, signals.shared, link, clock, stop, events};
};

TEST_F(PollThreadTest, ServesOneRequestWithThePausesAndStepsInOrder) {
  Enqueue(RequestKind::RemoteConnect);
  const Bytes reply = ValidReply(RequestKind::RemoteConnect);
  serial.Script({reply});
  RunUntilIdle();

  // No pause before the request: the thread waits only while there is nothing to do.
  constexpr std::uint32_t kWait = VirtualClock::kWait;
  EXPECT_EQ(clock.Durations(), (std::vector<std::uint32_t>{50, 200, kWait, kWait}));
  ASSERT_EQ(serial.ops.size(), 3u);
  EXPECT_EQ(serial.ops[0].type, SerialOpType::Purge);
  EXPECT_EQ(serial.ops[0].atMs, 50u);
  EXPECT_EQ(serial.ops[1].type, SerialOpType::Write);
  EXPECT_EQ(serial.ops[1].bytes, (Bytes{0x01, 0x04, 0x00, 0x20, 0x00, 0x01, 0x30, 0x00}));
  EXPECT_EQ(serial.ops[2].type, SerialOpType::Read);
  EXPECT_EQ(serial.ops[2].atMs, 250u);
  EXPECT_EQ(serial.ops[2].asked, 7u);
  ASSERT_EQ(events.replies.size(), 1u);
  EXPECT_EQ(events.replies[0].kind, RequestKind::RemoteConnect);
  EXPECT_EQ(events.replies[0].bytes, reply);
  EXPECT_EQ(WaitingAll(queue), 0);
}

TEST_F(PollThreadTest, WithoutLinkNothingIsTakenAndQueuedRequestsGoOutInOrderOnceItOpens) {
  signals.connect.Reset();
  signals.remConn.Set();
  Enqueue(RequestKind::ReadMeasurements);
  Enqueue(RequestKind::ReadRefs);
  Enqueue(RequestKind::ReadPowerStatus);
  serial.Script({ValidReply(RequestKind::ReadMeasurements)});
  serial.Script({ValidReply(RequestKind::ReadRefs)});
  serial.Script({ValidReply(RequestKind::ReadPowerStatus)});
  // The first wait takes the notification of the queued requests; the
  // thread looks, finds no link and waits again, until ConnectEvent is set.
  clock.afterPause = [this] {
    if (clock.pauses.size() == 2) {
      EXPECT_TRUE(serial.ops.empty());
      EXPECT_EQ(WaitingAll(queue), 3);
      signals.connect.Set();
    }
  };
  RunUntilIdle();

  const std::vector<std::uint32_t> durations = clock.Durations();
  constexpr std::uint32_t kWait = VirtualClock::kWait;
  EXPECT_EQ(std::vector<std::uint32_t>(durations.begin(), durations.begin() + 3),
            (std::vector<std::uint32_t>{kWait, kWait, 50}));
  EXPECT_EQ(Written(), (std::vector<Bytes>{FrameOf(RequestKind::ReadMeasurements),
                                           FrameOf(RequestKind::ReadRefs),
                                           FrameOf(RequestKind::ReadPowerStatus)}));
  EXPECT_EQ(events.replies.size(), 3u);
}

// With nothing to do the thread only waits, with or without a link: no
// timed looks at the queue or at ConnectEvent.
TEST_F(PollThreadTest, WithNothingToDoTheThreadWaitsWithoutLooking) {
  for (bool linkOpen : {false, true}) {
    SCOPED_TRACE(linkOpen);
    VirtualClock idleClock;
    VirtualStop idle(idleClock);
    PollThreadContext idleContext{queue, signals.shared, link, idleClock, idle, events};
    if (!linkOpen) signals.connect.Reset();
    RunPollThread(idleContext);
    EXPECT_TRUE(idle.blocked);
    EXPECT_EQ(idleClock.Durations(), std::vector<std::uint32_t>{VirtualClock::kWait});
    EXPECT_TRUE(serial.ops.empty());
  }
}

// A request queued and ConnectEvent set or cleared wake the waiting thread.
TEST_F(PollThreadTest, ARequestQueuedAndConnectEventChangedWakeTheThread) {
  clock.afterPause = [this] {
    switch (clock.pauses.size()) {
      case 1:
        signals.connect.Reset();  // wakes it: no link now, it waits again
        break;
      case 2:
        Enqueue(RequestKind::RemoteConnect);  // wakes it: still no link
        break;
      case 3:
        signals.connect.Set();  // wakes it: the request goes out
        break;
      default:
        break;
    }
  };
  serial.Script({ValidReply(RequestKind::RemoteConnect)});
  RunUntilIdle();
  EXPECT_EQ(events.replies.size(), 1u);
  const std::vector<std::uint32_t> durations = clock.Durations();
  constexpr std::uint32_t kWait = VirtualClock::kWait;
  EXPECT_EQ(std::vector<std::uint32_t>(durations.begin(), durations.begin() + 5),
            (std::vector<std::uint32_t>{kWait, kWait, kWait, 50, 200}));
}

struct GateCase {
  RequestKind kind;
  bool sessionOpen;
  bool sent;
};

class PollThreadGateTest : public PollThreadTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(PollThreadGateTest, OnlyRemoteConnectAndWritePaRefsPassWithoutSession) {
  const GateCase& c = GetParam();
  if (c.sessionOpen) signals.remConn.Set();
  Enqueue(c.kind);
  Enqueue(RequestKind::ReadRefs);
  Enqueue(RequestKind::WriteFilterSettings);
  serial.Script({ValidReply(c.kind)});
  int waitingAtReply = -1;
  events.onReply = [&](RequestKind) { waitingAtReply = WaitingAll(queue); };
  clock.stopWhen = [this] { return events.replies.size() == 1 || WaitingAll(queue) == 0; };
  RunPollThread(context);

  if (c.sent) {
    EXPECT_EQ(Written(), (std::vector<Bytes>{FrameOf(c.kind)}));
    EXPECT_EQ(waitingAtReply, 3) << "it and the two others waited when it was answered";
  } else {
    // Refused: both rings are emptied and nothing goes out.
    EXPECT_TRUE(serial.ops.empty());
    EXPECT_EQ(WaitingAll(queue), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PollThreadGateTest,
                         ::testing::Values(GateCase{RequestKind::WriteQaRefs, false, false},
                                           GateCase{RequestKind::ReadMeasurements, false, false},
                                           GateCase{RequestKind::WritePaRefs, false, true},
                                           GateCase{RequestKind::RemoteConnect, false, true},
                                           GateCase{RequestKind::WriteQaRefs, true, true}));

// Requests still queued when their session ended are dropped one by one,
// unsent (a WritePaRefs too, which passes the gate only in the pause it was
// queued in); they take none of the next session's requests with them.
TEST_F(PollThreadTest, RequestsOfAnEndedSessionAreDroppedAloneAndTheNextSessionsGoOut) {
  signals.remConn.Set();
  Enqueue(RequestKind::WritePaRefs);
  Enqueue(RequestKind::ReadRefs);
  queue.session.Advance();  // the session ends
  queue.session.Advance();  // the next one opens
  Enqueue(RequestKind::ReadMeasurements);
  serial.Script({ValidReply(RequestKind::ReadMeasurements)});
  clock.stopWhen = [this] { return events.replies.size() == 1 || WaitingAll(queue) == 0; };
  RunPollThread(context);
  EXPECT_EQ(Written(), (std::vector<Bytes>{FrameOf(RequestKind::ReadMeasurements)}));
  ASSERT_EQ(events.replies.size(), 1u);
  EXPECT_EQ(events.replies[0].kind, RequestKind::ReadMeasurements);
  EXPECT_EQ(events.dropped,
            (std::vector<RequestKind>{RequestKind::WritePaRefs, RequestKind::ReadRefs}));
}

// The operator ends the session while a write of it is being served, at
// one of the moments of its attempts. Nothing of it is written after the
// end, its remaining attempts are not made, and its failures do not tear the
// link down: the next session's requests go out on the same link.
enum class SessionEndAt { PreWritePause, BeforeReadPause, DuringRead, BetweenAttempts };

struct SessionEndCase {
  RequestKind kind;
  SessionEndAt at;
  int framesBeforeEnd;
};

class PollThreadSessionEndTest : public PollThreadTest,
                                 public ::testing::WithParamInterface<SessionEndCase> {
 protected:
  void EndSession() {
    if (ended_) return;
    ended_ = true;
    signals.remConn.Reset();
    AdvanceSession(queue);
    writesAtEnd_ = serial.Count(SerialOpType::Write);
  }
  bool ended_ = false;
  int writesAtEnd_ = -1;
};

TEST_P(PollThreadSessionEndTest, NothingOfTheEndedSessionIsWrittenNorCountedAgainstTheLink) {
  const SessionEndCase& c = GetParam();
  signals.remConn.Set();
  Enqueue(c.kind);
  const std::size_t endAfterPauses = c.at == SessionEndAt::PreWritePause ? 1 : 2;
  // The first attempt gets silence; the end comes in its read, or after it.
  serial.Script({{}, true, [this, c] {
                   if (c.at == SessionEndAt::DuringRead) EndSession();
                 }});
  clock.afterPause = [this, c, endAfterPauses] {
    const bool between = c.at == SessionEndAt::BetweenAttempts && clock.pauses.size() == 3;
    const bool inPause =
        (c.at == SessionEndAt::PreWritePause || c.at == SessionEndAt::BeforeReadPause) &&
        clock.pauses.size() == endAfterPauses;
    if (between || inPause) EndSession();
  };
  clock.stopWhen = [this] { return ended_ && WaitingAll(queue) == 0 && clock.pauses.size() > 8; };
  RunPollThread(context);

  ASSERT_TRUE(ended_);
  EXPECT_EQ(writesAtEnd_, c.framesBeforeEnd);
  EXPECT_EQ(serial.Count(SerialOpType::Write), c.framesBeforeEnd) << "written after the end";
  EXPECT_EQ(events.linkFailures, 0);
  EXPECT_TRUE(link.IsHeld());
  EXPECT_EQ(WaitingAll(queue), 0) << "the ended session's write is still queued";
}

std::vector<SessionEndCase> SessionEndCases() {
  const RequestKind writes[] = {RequestKind::WritePaRefs,       RequestKind::WriteQaRefs,
                                RequestKind::WriteQmRefs,       RequestKind::WriteRegime,
                                RequestKind::SvrlStepUp,        RequestKind::SvrlStepDown,
                                RequestKind::WriteValve,        RequestKind::WriteParameters,
                                RequestKind::WriteFilterSwitch, RequestKind::WriteFilterSettings};
  std::vector<SessionEndCase> cases;
  for (RequestKind kind : writes) {
    cases.push_back({kind, SessionEndAt::PreWritePause, 0});
    cases.push_back({kind, SessionEndAt::BeforeReadPause, 1});
    cases.push_back({kind, SessionEndAt::DuringRead, 1});
    cases.push_back({kind, SessionEndAt::BetweenAttempts, 1});
  }
  return cases;
}

std::string SessionEndCaseName(const ::testing::TestParamInfo<SessionEndCase>& instance) {
  static const char* const kMoments[] = {"pre_write_pause", "before_read_pause", "during_read",
                                         "between_attempts"};
  return std::string(RequestKindName(instance.param.kind)) + "_" +
         kMoments[static_cast<int>(instance.param.at)];
}

INSTANTIATE_TEST_SUITE_P(WritesAndMoments, PollThreadSessionEndTest,
                         ::testing::ValuesIn(SessionEndCases()), SessionEndCaseName);

using Outcomes = std::vector<AttemptOutcome>;
constexpr AttemptOutcome kAnswered = AttemptOutcome::Answered;

struct ReplyCase {
  const char* name;
  std::vector<ScriptedReply> script;
  Outcomes outcomes;  // of each attempt, up to the reply that is handled
  bool writesFail = false;
};

std::vector<ReplyCase> ReplyCases() {
  const Bytes good = ValidReply(RequestKind::ReadPowerStatus);
  const Bytes other = ValidReply(RequestKind::ReadPowerStatus, 0x7F);
  const Bytes exception = {0x01, 0x82, 0x02, 0xC1, 0x61};
  return {
      {"first_reply_valid", {{good}}, {kAnswered}},
      {"other_address_accepted", {{other}}, {kAnswered}},
      {"bad_checksum_then_valid",
       {{WithBadChecksum(good)}, {good}},
       {AttemptOutcome::Checksum, kAnswered}},
      {"short_then_valid",
       {{Bytes(good.begin(), good.end() - 1)}, {good}},
       {AttemptOutcome::Short, kAnswered}},
      {"exception_reply_then_valid", {{exception}, {good}}, {AttemptOutcome::Exception, kAnswered}},
      // The late reply of an earlier request, same length, another function
      // code (ReadMeasurements answers function 4 with as many bytes as the
      // power status here): a failed attempt, never handed on.
      {"other_function_code_then_valid",
       {{ValidReply(RequestKind::ReadPowerStatus, 0x01, RequestKind::ReadMeasurements)}, {good}},
       {AttemptOutcome::Mismatch, kAnswered}},
      {"exception_of_another_function_is_short",
       {{Bytes{0x01, 0x84, 0x02, 0xC2, 0xC1}}, {good}},
       {AttemptOutcome::Short, kAnswered}},
      {"read_failure_then_valid", {{good, false}, {good}}, {AttemptOutcome::ReadError, kAnswered}},
      {"silence_four_times_then_valid",
       {{}, {}, {}, {}, {good}},
       {AttemptOutcome::Short, AttemptOutcome::Short, AttemptOutcome::Short, AttemptOutcome::Short,
        kAnswered}},
      // A reply that comes although the write failed (a late one) is still taken.
      {"write_failure_silence_then_reply",
       {{}, {good}},
       {AttemptOutcome::WriteError, kAnswered},
       true},
  };
}

class PollThreadReplyTest : public PollThreadTest,
                            public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(PollThreadReplyTest, OnlyAReplyOfTheRightLengthAndChecksumIsHandled) {
  const ReplyCase& c = GetParam();
  signals.remConn.Set();
  Enqueue(RequestKind::ReadPowerStatus);
  for (const ScriptedReply& reply : c.script) serial.Script(reply);
  serial.failWrites = c.writesFail;
  RunUntilIdle();

  EXPECT_EQ(serial.Count(SerialOpType::Write), static_cast<int>(c.outcomes.size()));
  EXPECT_EQ(events.outcomes, c.outcomes);
  ASSERT_EQ(events.replies.size(), 1u);
  EXPECT_EQ(events.replies[0].bytes, c.script.back().bytes);
  EXPECT_EQ(events.linkFailures, 0);
  EXPECT_TRUE(link.IsHeld());
}

INSTANTIATE_TEST_SUITE_P(Replies, PollThreadReplyTest, ::testing::ValuesIn(ReplyCases()),
                         CaseName<ReplyCase>);

TEST_F(PollThreadTest, AttemptsAreCountedPerRequest) {
  signals.remConn.Set();
  Enqueue(RequestKind::ReadPowerStatus);
  Enqueue(RequestKind::ReadPowerStatus);
  for (int request = 0; request < 2; ++request) {
    for (int failure = 0; failure < 4; ++failure) serial.Script({});
    serial.Script({ValidReply(RequestKind::ReadPowerStatus)});
  }
  RunUntilIdle();

  EXPECT_EQ(serial.Count(SerialOpType::Write), 10);
  EXPECT_EQ(events.replies.size(), 2u);
  EXPECT_EQ(events.linkFailures, 0);
}

TEST_F(PollThreadTest, UnansweredRemoteConnectShowsNotAvailableKeepsTheLinkAndIsCompleted) {
  Enqueue(RequestKind::RemoteConnect);
  Enqueue(RequestKind::WritePaRefs);
  for (int failure = 0; failure < 5; ++failure) serial.Script({});
  serial.Script({ValidReply(RequestKind::WritePaRefs)});
  RunUntilIdle();

  // Each attempt: 50 ms, purge, write, 200 ms, a silent read of 7 bytes (900 ms).
  const std::vector<std::uint64_t> times = WriteTimes();
  ASSERT_EQ(times.size(), 6u);
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(times[i] - times[i - 1], 50u + 200u + 900u);
  EXPECT_EQ(events.remoteConnectFailures, 1);
  EXPECT_EQ(events.linkFailures, 0);
  EXPECT_TRUE(link.IsHeld());
  EXPECT_EQ(Written().back(), FrameOf(RequestKind::WritePaRefs));
  EXPECT_EQ(events.replies.size(), 1u);
}

TEST_F(PollThreadTest, AnyOtherFinalFailureReleasesTheLinkAndLeavesTheRequestUncompleted) {
  signals.remConn.Set();
  Enqueue(RequestKind::ReadMeasurements);
  Enqueue(RequestKind::ReadRefs);
  clock.stopWhen = [this] { return events.linkFailures > 0; };
  RunPollThread(context);

  EXPECT_EQ(serial.Count(SerialOpType::Write), 5);
  EXPECT_EQ(events.linkFailures, 1);
  EXPECT_EQ(events.remoteConnectFailures, 0);
  EXPECT_FALSE(link.IsHeld());
  EXPECT_EQ(serial.Count(SerialOpType::Close), 1);
  // The teardown's reset flushes; until then the failed request still waits.
  EXPECT_EQ(WaitingAll(queue), 2);
}

// When the link goes away while a request is served: after the pause before
// the purge, inside the purge, after the pause before the read, or inside the read.
enum class LinkLostAt { PauseBeforePurge, Purge, PauseBeforeRead, Read };

struct LostLinkCase {
  const char* name;
  RequestKind kind;
  LinkLostAt at;
  bool released;  // the operator's release, or only ConnectEvent cleared
  int writes;
  int reads;
};

class PollThreadLostLinkTest : public PollThreadTest,
                               public ::testing::WithParamInterface<LostLinkCase> {};

TEST_P(PollThreadLostLinkTest, RemainingAttemptsFailAtTheirTestEvery50msWithoutTouchingTheLink) {
  const LostLinkCase& c = GetParam();
  signals.remConn.Set();
  Enqueue(c.kind);
  // The operator's release comes with the reset, which flushes the queue.
  auto loseLink = [this, c] {
    if (c.released) link.Release();
    signals.connect.Reset();
    signals.remConn.Reset();
    if (c.released) FlushRequests(queue);
  };
  if (c.at == LinkLostAt::Read) {
    serial.Script({{}, true, loseLink});
  } else if (c.at == LinkLostAt::Purge) {
    serial.duringPurge = loseLink;
  } else {
    const std::size_t pauseCount = c.at == LinkLostAt::PauseBeforePurge ? 1 : 2;
    clock.afterPause = [this, pauseCount, loseLink] {
      if (clock.pauses.size() == pauseCount) loseLink();
    };
  }
  events.onLinkFailed = [this] { FlushRequests(queue); };
  clock.stopWhen = [this] {
    return events.linkFailures + events.remoteConnectFailures > 0 || events.outcomes.size() >= 5;
  };
  RunPollThread(context);

  EXPECT_EQ(serial.Count(SerialOpType::Purge), c.at == LinkLostAt::Purge ? 1 : c.writes);
  EXPECT_EQ(serial.Count(SerialOpType::Write), c.writes);
  EXPECT_EQ(serial.Count(SerialOpType::Read), c.reads);
  std::vector<std::uint32_t> expected = {50};
  if (c.at == LinkLostAt::PauseBeforeRead || c.at == LinkLostAt::Read) expected.push_back(200);
  expected.insert(expected.end(), 4, 50);
  EXPECT_EQ(clock.Durations(), expected);
  // The four attempts after the loss are discarded without touching the link.
  ASSERT_EQ(events.outcomes.size(), 5u);
  EXPECT_EQ(Outcomes(events.outcomes.begin() + 1, events.outcomes.end()),
            Outcomes(4, AttemptOutcome::Discarded));
  const bool remoteConnect = c.kind == RequestKind::RemoteConnect;
  EXPECT_EQ(events.remoteConnectFailures, remoteConnect ? 1 : 0);
  // A link the operator released and reset is not torn down again: that
  // would drop a call placed right after.
  EXPECT_EQ(events.linkFailures, remoteConnect || c.released ? 0 : 1);
  // Closed once: by the operator's release, else by the teardown, else not at all.
  EXPECT_EQ(serial.Count(SerialOpType::Close), (c.released || !remoteConnect) ? 1 : 0);
  EXPECT_EQ(WaitingAll(queue), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, PollThreadLostLinkTest,
    ::testing::Values(LostLinkCase{"remote_connect_read_released", RequestKind::RemoteConnect,
                                   LinkLostAt::Read, true, 1, 1},
                      LostLinkCase{"read_refs_read_released", RequestKind::ReadRefs,
                                   LinkLostAt::Read, true, 1, 1},
                      LostLinkCase{"remote_connect_before_purge", RequestKind::RemoteConnect,
                                   LinkLostAt::PauseBeforePurge, false, 0, 0},
                      LostLinkCase{"read_refs_before_purge", RequestKind::ReadRefs,
                                   LinkLostAt::PauseBeforePurge, false, 0, 0},
                      LostLinkCase{"read_refs_purge_released", RequestKind::ReadRefs,
                                   LinkLostAt::Purge, true, 0, 0},
                      LostLinkCase{"read_refs_before_read", RequestKind::ReadRefs,
                                   LinkLostAt::PauseBeforeRead, false, 1, 0}),
    CaseName<LostLinkCase>);

TEST_F(PollThreadTest, LinkReleasedWithConnectStillSetFailsEachAttemptWithoutTouchingTheDevice) {
  signals.remConn.Set();
  Enqueue(RequestKind::ReadRefs);
  serial.Script({{}, true, [this] { link.Release(); }});
  clock.stopWhen = [this] { return events.linkFailures > 0; };
  RunPollThread(context);

  // The release aborts the pinned read and the end of that read closes the
  // device; the later attempts find no device, and the final release is a no-op.
  EXPECT_EQ(serial.Count(SerialOpType::Write), 1);
  EXPECT_EQ(serial.Count(SerialOpType::Read), 1);
  EXPECT_EQ(serial.Count(SerialOpType::Abort), 1);
  EXPECT_EQ(serial.Count(SerialOpType::Close), 1);
  EXPECT_EQ(events.linkFailures, 1);
}

class PollThreadReconnectTest : public PollThreadTest,
                                public ::testing::WithParamInterface<RequestKind> {};

TEST_F(PollThreadTest, FlushWhileServedLeavesTheRequestUncompletedAndSkipsNoLaterRequest) {
  signals.remConn.Set();
  Enqueue(RequestKind::ReadRefs);
  Enqueue(RequestKind::ReadMeasurements);
  ScriptedReply first{ValidReply(RequestKind::ReadRefs)};
  first.duringRead = [this] {
    FlushRequests(queue);
    Enqueue(RequestKind::ReadPowerStatus);
  };
  serial.Script(first);
  serial.Script({ValidReply(RequestKind::ReadPowerStatus)});
  RunUntilIdle();

  EXPECT_EQ(Written(), (std::vector<Bytes>{FrameOf(RequestKind::ReadRefs),
                                           FrameOf(RequestKind::ReadPowerStatus)}));
  // The reply of the discarded request is not handed on.
  ASSERT_EQ(events.replies.size(), 1u);
  EXPECT_EQ(events.replies[0].kind, RequestKind::ReadPowerStatus);
}

// The operator disconnects while a request is read and connects again within
// the remaining attempts: the discarded request is not sent on the new link,
// and its final failure neither marks the address nor tears the new link down.
TEST_P(PollThreadReconnectTest, ARequestOfAnEarlierLinkIsNeverSentNorFailedOnTheNewOne) {
  const RequestKind kind = GetParam();
  signals.remConn.Set();
  Enqueue(kind);
  serial.Script({{}, true, [this] {
                   link.Release();
                   signals.connect.Reset();
                   signals.remConn.Reset();
                   FlushRequests(queue);
                 }});
  clock.afterPause = [this] {
    if (clock.pauses.size() == 3 && !signals.connect.IsSet()) {
      ASSERT_EQ(link.Open("COM1"), DeviceOutcome::Ok);
      signals.connect.Set();
    }
  };
  clock.stopWhen = [this] { return clock.pauses.size() >= 12; };
  RunPollThread(context);

  EXPECT_EQ(serial.Count(SerialOpType::Write), 1);
  EXPECT_EQ(events.remoteConnectFailures, 0);
  EXPECT_EQ(events.linkFailures, 0);
  EXPECT_TRUE(link.IsHeld());
  EXPECT_EQ(serial.Count(SerialOpType::Close), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PollThreadReconnectTest,
                         ::testing::Values(RequestKind::RemoteConnect, RequestKind::ReadRefs),
                         [](const ::testing::TestParamInfo<RequestKind>& instance) {
                           return instance.param == RequestKind::RemoteConnect
                                      ? std::string("remote_connect")
                                      : std::string("read_refs");
                         });

// The operator closes the link and opens it again in the moment right after
// one of the poll thread's tests: the write of the old request, or the
// release of its final failure, must not reach the new link.
enum class ReopenAfter { TestBeforeWrite, FifthAttempt };

class PollThreadReopenTest : public PollThreadTest,
                             public ::testing::WithParamInterface<ReopenAfter> {
 protected:
  void ReopenOnce() {
    if (reopened_) return;
    reopened_ = true;
    link.Release();
    signals.connect.Reset();
    signals.remConn.Reset();
    FlushRequests(queue);
    ASSERT_EQ(link.Open("COM1"), DeviceOutcome::Ok);
    signals.connect.Set();
    writesBeforeReopen_ = serial.Count(SerialOpType::Write);
  }
  bool reopened_ = false;
  int writesBeforeReopen_ = 0;
};

TEST_P(PollThreadReopenTest, ALinkOpenedRightAfterATestGetsNoStaleFrameAndIsNotReleased) {
  signals.remConn.Set();
  Enqueue(RequestKind::ReadRefs);
  lock.afterUnlock = [this] {
    const bool moment = GetParam() == ReopenAfter::TestBeforeWrite
                            ? serial.Count(SerialOpType::Purge) == 1
                            : events.outcomes.size() == kAttemptsPerRequest;
    if (moment) ReopenOnce();
  };
  clock.stopWhen = [this] { return reopened_ && clock.pauses.size() >= 14; };
  RunPollThread(context);

  ASSERT_TRUE(reopened_);
  EXPECT_EQ(serial.Count(SerialOpType::Write), writesBeforeReopen_) << "a frame on the new link";
  EXPECT_TRUE(link.IsHeld()) << "the new link was released";
  EXPECT_EQ(serial.Count(SerialOpType::Close), 1);
  EXPECT_EQ(events.linkFailures, GetParam() == ReopenAfter::FifthAttempt ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, PollThreadReopenTest,
                         ::testing::Values(ReopenAfter::TestBeforeWrite, ReopenAfter::FifthAttempt),
                         [](const ::testing::TestParamInfo<ReopenAfter>& instance) {
                           return instance.param == ReopenAfter::TestBeforeWrite
                                      ? std::string("test_before_write")
                                      : std::string("fifth_attempt");
                         });

TEST_F(PollThreadTest, StopDuringTheLastAttemptEndsTheLoopWithoutATeardown) {
  signals.remConn.Set();
  Enqueue(RequestKind::ReadRefs);
  for (int attempt = 1; attempt < kAttemptsPerRequest; ++attempt) serial.Script({{}, true, {}});
  serial.Script({{}, true, [this] { stop.RequestStop(); }});
  RunPollThread(context);

  EXPECT_EQ(serial.Count(SerialOpType::Read), kAttemptsPerRequest);
  EXPECT_EQ(events.linkFailures, 0);
  EXPECT_TRUE(link.IsHeld());
}

TEST_F(PollThreadTest, StopDuringAnAttemptEndsTheLoopWithoutCompleting) {
  signals.remConn.Set();
  Enqueue(RequestKind::ReadRefs);
  clock.stopWhen = [this] { return serial.Count(SerialOpType::Write) == 1; };
  RunPollThread(context);

  EXPECT_EQ(clock.Durations(), (std::vector<std::uint32_t>{50}));
  EXPECT_EQ(serial.Count(SerialOpType::Read), 0);
  EXPECT_EQ(WaitingAll(queue), 1);
  EXPECT_FALSE(PollOnce(context));
}

// Ticks of the PeekTimer with the session open for `open[i]` ticks, then
// closed for `closed[i]`; returns the ticks (counted from 1) that queued.
std::vector<int> PollingTicks(PeriodicPollState& state, TestSignals& signals, RequestQueue& queue,
                              const RequestSources& sources,
                              const std::vector<std::pair<int, int>>& phases) {
  std::vector<int> queuedAt;
  int tick = 0;
  for (const auto& phase : phases) {
    for (int open = 0; open < phase.first + phase.second; ++open) {
      if (open < phase.first) {
        signals.remConn.Set();
      } else {
        signals.remConn.Reset();
      }
      const int before = WaitingRequests(queue, RingId::Main);
      PeekTimerTick(state, signals.shared, queue, sources);
      ++tick;
      if (WaitingRequests(queue, RingId::Main) != before) queuedAt.push_back(tick);
      FlushRequests(queue);
    }
  }
  return queuedAt;
}

TEST_F(PollThreadTest, PeriodicPollQueuesTheThreeReadsEvery41TicksOfAnOpenSession) {
  PeriodicPollState state;
  EXPECT_EQ(PollingTicks(state, signals, queue, sources, {{130, 0}}),
            (std::vector<int>{42, 83, 124}));
}

TEST_F(PollThreadTest, PeriodicPollQueuesMeasurementsRefsAndPowerStatusInThisOrder) {
  PeriodicPollState state;
  state.pollTickCount = 41;
  signals.remConn.Set();
  PeekTimerTick(state, signals.shared, queue, sources);
  EXPECT_EQ(state.pollTickCount, 1);
  for (RequestKind kind :
       {RequestKind::ReadMeasurements, RequestKind::ReadRefs, RequestKind::ReadPowerStatus}) {
    TakenRequest taken;
    {
      QueueLockGuard guard(queue.lock);
      ASSERT_TRUE(TakeNextRequest(queue, taken));
    }
    EXPECT_EQ(taken.request.kind, kind);
    EXPECT_EQ(Bytes(taken.request.frame, taken.request.frame + taken.request.frameLength),
              FrameOf(kind));
    CompleteRequest(queue, taken);
  }
  EXPECT_EQ(WaitingAll(queue), 0);
}

TEST_F(PollThreadTest, PeriodicPollCounterStandsStillWhileTheSessionIsClosed) {
  PeriodicPollState state;
  // 20 open ticks, 100 closed, then the 42nd open tick in all queues.
  std::vector<int> ticks = PollingTicks(state, signals, queue, sources, {{20, 100}, {30, 0}});
  EXPECT_EQ(ticks, (std::vector<int>{20 + 100 + 22}));
}

}  // namespace
