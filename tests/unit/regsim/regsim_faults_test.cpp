// The faults the commands arm: each changes the next reply only, and the log
// shows what went out.
#include <gtest/gtest.h>

#include "sim_rig.h"

namespace regsim_test {
namespace {

// Reads one register at 0x0020. The reply below is the undisturbed answer each altered reply is
// compared with.
constexpr const char* kRemoteConnect = "01 04 00 20 00 01 30 00";
constexpr const char* kRemoteConnectReply = "01 04 02 00 00 B9 30";

TEST(RegsimFaults, OneShotFaultsChangeTheNextReplyOnly) {
  struct Fault {
    const char* command;
    const char* reply;
  };
  // corrupt-next inverts both checksum bytes: B9 30 becomes 46 CF. flip-next counts bits from the
  // lowest of the first byte: 0 turns 01 into 00, and 55 is bit 7 of the seventh byte, 30 to B0.
  // An exception reply sets the top bit of the function, 04 to 84.
  const Fault kFaults[] = {
      {"corrupt-next", "01 04 02 00 00 46 CF"},
      {"short-next 3", "01 04 02"},
      {"short-next 0", ""},
      {"short-next 50", kRemoteConnectReply},
      {"exception-next 4", "01 84 04 42 C3"},
      {"flip-next 0", "00 04 02 00 00 B9 30"},
      {"flip-next 55", "01 04 02 00 00 B9 B0"},
      {"flip-next 56", kRemoteConnectReply},  // past the reply's end
  };
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.command);
    // A new simulator for each row, so nothing armed by one row reaches the next.
    SimRig rig;
    ASSERT_EQ(rig.Command(f.command).substr(0, 2), "ok");
    EXPECT_EQ(rig.Exchange(kRemoteConnect), f.reply);
    // The second exchange shows that the fault was used up, even where it had no visible effect,
    // as with 50 bytes or bit 56 of a 7-byte reply.
    EXPECT_EQ(rig.Exchange(kRemoteConnect), kRemoteConnectReply);
  }
}

TEST(RegsimFaults, ExceptionNextLeavesTheStateAlone) {
  SimRig rig;
  rig.Command("exception-next 1");
  // The request would write 5 to register 0x24. It gets function 86 with code 1, and the mode is
  // unchanged afterwards.
  EXPECT_EQ(rig.Exchange("01 06 00 24 00 05 09 C2"), "01 86 01 83 A0");
  EXPECT_EQ(rig.Command("get mode"), "ok mode 3");
}

TEST(RegsimFaults, DelayedReplyComesLateAndTheSlaveIsDeafMeanwhile) {
  SimRig rig;
  rig.Command("delay-next 500");
  rig.Receive(kRemoteConnect);
  // Commands take milliseconds while the rig's clock runs in microseconds: this stops 1 ms before
  // the 500 ms are over.
  rig.Wait(499000);
  EXPECT_TRUE(rig.sink.writes.empty());
  rig.Receive(kRemoteConnect);  // the master's retry
  // The retry neither moves the deadline nor queues a second reply, so a single write follows.
  EXPECT_EQ(rig.sim.NextDeadline(), 500000);
  rig.Wait(1000);
  ASSERT_EQ(rig.sink.writes.size(), 1u);
  EXPECT_EQ(Hex(rig.sink.writes[0]), kRemoteConnectReply);
  EXPECT_NE(rig.Log().find("ignored 01 04 00 20 00 01 30 00 (busy)"), std::string::npos);
  EXPECT_EQ(rig.Exchange(kRemoteConnect), kRemoteConnectReply);
}

// A lasting delay of one function, or of one function at one first register:
// the other requests are answered at once, the matching ones every time late.
TEST(RegsimFaults, DelayFunctionHoldsBackEveryReplyOfThatFunctionUntilOff) {
  // Both requests use function 3 and differ in their first register, 0x25 and 0x37, which is what
  // the form with @ tells apart. 55 is 0x37 in decimal.
  constexpr const char* kReadRefs = "01 03 00 25 00 12 D4 0C";
  constexpr const char* kReadParameters = "01 03 00 37 00 13 B5 C9";
  struct Case {
    const char* command;
    const char* request;
    bool delayed;
  };
  const Case kCases[] = {
      {"delay-function 4 700", kRemoteConnect, true},
      {"delay-function 3 700", kRemoteConnect, false},
      {"delay-function 3@0x37 700", kReadParameters, true},
      {"delay-function 3@0x37 700", kReadRefs, false},
      {"delay-function 3@55 700", kReadParameters, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.command) + " / " + c.request);
    SimRig rig;
    ASSERT_EQ(rig.Command(c.command).substr(0, 2), "ok");
    for (int round = 0; round < 2; ++round) {  // lasting, not one-shot
      const std::size_t before = rig.sink.writes.size();
      rig.Receive(c.request);
      // Without a delay the reply is there before any time passes. With one, nothing may appear
      // until the last of the 700 ms, so the same count is checked again after 699.
      EXPECT_EQ(rig.sink.writes.size(), before + (c.delayed ? 0u : 1u));
      rig.Wait(699000);
      EXPECT_EQ(rig.sink.writes.size(), before + (c.delayed ? 0u : 1u));
      rig.Wait(1000);
      EXPECT_EQ(rig.sink.writes.size(), before + 1u);
    }
    EXPECT_EQ(rig.Command("delay-function off"), "ok delay-function off");
    const std::size_t before = rig.sink.writes.size();
    // No wait follows here: once the delay is off, the reply must come at once.
    rig.Receive(c.request);
    EXPECT_EQ(rig.sink.writes.size(), before + 1u);
  }
}

TEST(RegsimFaults, LateTailSendsTheLastBytesInASecondWrite) {
  struct Tail {
    const char* command;
    const char* head;
    const char* tail;
  };
  // Without a second number the tail is three bytes. A tail of 7 takes the whole reply, so there
  // is no head and no empty first write.
  const Tail kTails[] = {
      {"late-tail 1200", "01 04 02 00", "00 B9 30"},
      {"late-tail 1200 2", "01 04 02 00 00", "B9 30"},
      {"late-tail 1200 7", nullptr, kRemoteConnectReply},
  };
  for (const Tail& t : kTails) {
    SCOPED_TRACE(t.command);
    SimRig rig;
    rig.Command(t.command);
    rig.Receive(kRemoteConnect);
    std::vector<std::string> expected;
    if (t.head != nullptr) expected.push_back(t.head);
    ASSERT_EQ(rig.sink.writes.size(), expected.size());
    // At 1199 of 1200 ms the head must still be alone.
    rig.Wait(1199000);
    ASSERT_EQ(rig.sink.writes.size(), expected.size());
    rig.Wait(1000);
    expected.push_back(t.tail);
    ASSERT_EQ(rig.sink.writes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(Hex(rig.sink.writes[i]), expected[i]);
  }
}

TEST(RegsimFaults, FaultsArmedTogetherApplyToTheSameReply) {
  SimRig rig;
  rig.Command("corrupt-next");
  rig.Command("delay-next 100");
  rig.Command("late-tail 200 2");
  rig.Receive(kRemoteConnect);
  // The two times add up: the head leaves at 100 ms and the tail 200 ms after it, at 300.
  rig.Wait(100000);
  rig.Wait(200000);
  ASSERT_EQ(rig.sink.writes.size(), 2u);
  EXPECT_EQ(Hex(rig.sink.writes[0]), "01 04 02 00 00");
  // The checksum is spoiled before the reply is split, so the tail carries the inverted bytes.
  EXPECT_EQ(Hex(rig.sink.writes[1]), "46 CF");
  const std::string log = rig.Log();
  EXPECT_NE(log.find("100.000 out 01 04 02 00 00 (checksum corrupted, head, tail in 200 ms)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("300.000 out 46 CF (late tail)"), std::string::npos) << log;
}

TEST(RegsimFaults, SilentStopsAnsweringUntilTurnedOff) {
  SimRig rig;
  EXPECT_EQ(rig.Command("silent on"), "ok silent on");
  EXPECT_EQ(rig.Exchange(kRemoteConnect), "");
  // Asked twice because this setting lasts, unlike the one-shot commands.
  EXPECT_EQ(rig.Exchange(kRemoteConnect), "");
  EXPECT_NE(rig.Log().find("ignored 01 04 00 20 00 01 30 00 (silent)"), std::string::npos);
  EXPECT_EQ(rig.Command("silent off"), "ok silent off");
  EXPECT_EQ(rig.Exchange(kRemoteConnect), kRemoteConnectReply);
}

TEST(RegsimFaults, NoiseAndAddressChange) {
  SimRig rig;
  EXPECT_EQ(rig.Command("noise 5"), "ok noise 5");
  ASSERT_EQ(rig.sink.writes.size(), 1u);
  EXPECT_EQ(rig.sink.writes[0].size(), 5u);
  // The noise bytes are not known in advance, so the log is compared with what was really written.
  EXPECT_NE(rig.Log().find("noise " + Hex(rig.sink.writes[0])), std::string::npos);

  EXPECT_EQ(rig.Command("address 02"), "ok address 02");
  // The old address is no longer answered. The next request carries the new one, and a checksum to
  // match.
  EXPECT_EQ(rig.Exchange(kRemoteConnect), "");
  EXPECT_EQ(rig.Exchange("02 04 00 20 00 01 30 33"), "02 04 02 00 00 FD 30");
}

TEST(RegsimFaults, NoiseNextSurroundsTheNextReplyInTheSameWrite) {
  for (const char* where : {"before", "after"}) {
    SCOPED_TRACE(where);
    SimRig rig;
    ASSERT_EQ(rig.Command(std::string("noise-next 4 ") + where),
              std::string("ok noise-next 4 ") + where);
    rig.Receive(kRemoteConnect);
    ASSERT_EQ(rig.sink.writes.size(), 1u);
    const std::string written = Hex(rig.sink.writes[0]);
    ASSERT_EQ(rig.sink.writes[0].size(), 7u + 4u);
    const std::string reply = kRemoteConnectReply;
    // Four bytes of noise print as 12 characters, two digits and a space each, so with noise in
    // front the reply starts at index 12.
    EXPECT_EQ(std::string(where) == "before" ? written.substr(12) : written.substr(0, reply.size()),
              reply);
    EXPECT_EQ(rig.Exchange(kRemoteConnect), kRemoteConnectReply);
  }
}

TEST(RegsimFaults, CorruptRateSpoilsThatShareOfTheReplies) {
  struct Rate {
    int percent;
    int lowest;
    int highest;  // of 400 replies
  };
  // For 1 and 50 percent of 400 replies about 4 and 200 are expected, with margins for chance. 0
  // and 100 percent leave nothing to chance and must match exactly.
  for (const Rate& r : {Rate{0, 0, 0}, Rate{1, 1, 12}, Rate{50, 160, 240}, Rate{100, 400, 400}}) {
    SCOPED_TRACE(r.percent);
    SimRig rig;
    rig.Command("corrupt-rate " + std::to_string(r.percent));
    int corrupted = 0;
    for (int i = 0; i < 400; ++i) {
      const std::string reply = rig.Exchange(kRemoteConnect);
      if (reply == "01 04 02 00 00 46 CF") {
        ++corrupted;
      } else {
        // A reply that is not corrupted must be entirely correct; no other change is accepted.
        ASSERT_EQ(reply, kRemoteConnectReply);
      }
    }
    EXPECT_GE(corrupted, r.lowest);
    EXPECT_LE(corrupted, r.highest);
  }
  SimRig rig;
  EXPECT_EQ(rig.Command("corrupt-rate 101").substr(0, 5), "error");
}

TEST(RegsimFaults, DeviceGoneIsReportedNotFatal) {
  SimRig rig;
  rig.sink.gone = true;
  rig.Receive(kRemoteConnect);
  // The failed write of the reply above must leave the simulator running, and this command must
  // report its own failure to the caller.
  EXPECT_EQ(rig.Command("noise 3"), "error write failed");
  EXPECT_NE(rig.Log().find("(write failed, device gone)"), std::string::npos);
}

}  // namespace
}  // namespace regsim_test
