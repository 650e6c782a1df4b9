// How the simulator finds requests in the byte stream and which it answers.
#include <gtest/gtest.h>

#include "sim_rig.h"

namespace regsim_test {
namespace {

// Feeds hex requests to a SimRig under a hand-moved clock and checks when the simulator answers,
// what it drops and what it logs. A request whose length follows from its bytes is answered at its
// last byte; other input is settled by the silence that Wait lets pass. Replies are read from the
// recorded writes, dropped frames from the log text. A changed request byte needs a new checksum
// in the last two bytes, or the frame is dropped.
constexpr const char* kRemoteConnect = "01 04 00 20 00 01 30 00";
constexpr const char* kRemoteConnectReply = "01 04 02 00 00 B9 30";

// The bar marks where one write ends, so two replies sent in one write, or one reply in two, do
// not match the expected text.
std::string Writes(const RecordingSink& sink) {
  std::string out;
  for (const auto& w : sink.writes) out += (out.empty() ? "" : " | ") + Hex(w);
  return out;
}

TEST(RegsimFraming, SplitRequestIsAnsweredAsSoonAsItIsComplete) {
  struct Split {
    const char* name;
    std::vector<std::string> pieces;
    const char* reply;
  };
  const Split kSplits[] = {
      {"in two reads", {"01 04 00", "20 00 01 30 00"}, kRemoteConnectReply},
      {"byte by byte", {"01", "04", "00", "20", "00", "01", "30", "00"}, kRemoteConnectReply},
      {"a multiple write cut right after its byte count",
       {"01 10 00 25 00 04 08", "00 00 3F 80 00 00 40 20 0F 00"},
       "01 10 00 25 00 04 D0 01"},
  };
  for (const Split& s : kSplits) {
    SCOPED_TRACE(s.name);
    SimRig rig;
    for (std::size_t i = 0; i < s.pieces.size(); ++i) {
      // Eight single bytes take seven waits, 21000 in all, well beyond the 8000 at which silence
      // ends a frame in a later test, so the silence has to be counted from the latest bytes.
      if (i > 0) rig.Wait(3000);  // shorter than the silent interval
      EXPECT_TRUE(rig.sink.writes.empty());
      rig.Receive(s.pieces[i]);
    }
    // Answered at the last byte, without waiting for the line to fall silent.
    EXPECT_EQ(Writes(rig.sink), s.reply);
  }
}

TEST(RegsimFraming, BackToBackRequestsInOneReadAreBothAnswered) {
  SimRig rig;
  rig.Receive(std::string(kRemoteConnect) + " 01 03 00 4A 00 05 A4 1F");
  EXPECT_EQ(Writes(rig.sink),
            std::string(kRemoteConnectReply) + " | 01 03 0A 00 04 00 02 00 0A 00 00 41 80 9C 47");
}

TEST(RegsimFraming, RequestOfUnknownLengthEndsWithTheSilence) {
  SimRig rig;
  rig.Receive("01 0B 41 E7");
  rig.Wait(7000);
  EXPECT_TRUE(rig.sink.writes.empty());
  // The deadline is a point in time, not a remainder: the bytes came at 0, the clock stands at
  // 7000 and the answer is still 8000.
  EXPECT_EQ(rig.sim.NextDeadline(), 8000);  // the poll loop sleeps until then
  rig.Wait(1000);
  // Reaching the deadline exactly is enough. 8B is function 0B with its top bit set, and 01 is the
  // illegal function code.
  EXPECT_EQ(Writes(rig.sink), "01 8B 01 87 30");
}

TEST(RegsimFraming, DroppedFramesGetNoReplyAndAreLoggedDistinctly) {
  struct Drop {
    const char* name;
    regsim::SimSettings settings;
    std::string bytes;
    const char* log_line;  // the log line after the time stamp
  };
  // 300 bytes are more than the 256 a Modbus serial frame may have.
  std::string garbage;
  for (int i = 0; i < 300; ++i) garbage += "41 ";
  const Drop kDrops[] = {
      {"bad checksum", QuietSettings(), "01 04 00 20 00 01 30 01",
       "bad 01 04 00 20 00 01 30 01 (checksum)"},
      {"checksum bytes swapped", QuietSettings(), "01 04 00 20 00 01 00 30",
       "bad 01 04 00 20 00 01 00 30 (checksum)"},
      {"another slave's request", QuietSettings(), "02 04 00 20 00 01 30 33",
       "ignored 02 04 00 20 00 01 30 33 (address 02)"},
      {"the start of a request, then silence", QuietSettings(), "01 04 00",
       "bad 01 04 00 (too short)"},
      {"more than a frame holds", QuietSettings(), garbage, "(overrun)"},
      // Multiple writes cut before their byte count: 4, 5 and 6 bytes with
      // a good checksum are dropped, never written from stale buffer bytes.
      {"a multiple write of 4 bytes", QuietSettings(), "01 10 01 EC", "bad 01 10 01 EC (length)"},
      {"a multiple write of 5 bytes", QuietSettings(), "01 10 00 2D C0",
       "bad 01 10 00 2D C0 (length)"},
      {"a multiple write of 6 bytes", QuietSettings(), "01 10 00 25 C1 C6",
       "bad 01 10 00 25 C1 C6 (length)"},
      {"a coil write of 6 bytes", QuietSettings(), "01 0F 00 25 F0 00",
       "bad 01 0F 00 25 F0 00 (length)"},
  };
  for (const Drop& d : kDrops) {
    SCOPED_TRACE(d.name);
    SimRig rig(d.settings);
    rig.Receive(d.bytes);
    rig.Wait(20000);
    EXPECT_TRUE(rig.sink.writes.empty());
    EXPECT_NE(rig.Log().find(d.log_line), std::string::npos) << rig.Log();
    // The line is in step again: the next request is answered.
    EXPECT_EQ(rig.Exchange(kRemoteConnect), kRemoteConnectReply);
  }
}

TEST(RegsimFraming, DefaultAddressIsZeroAndIsNotABroadcast) {
  // The address comes from untouched settings because QuietSettings would otherwise put in 01.
  // Modbus keeps 0 for broadcasts, which get no reply; here it is an ordinary address.
  SimRig rig(QuietSettings(regsim::SimSettings().address));
  EXPECT_EQ(rig.Exchange("00 04 00 20 00 01 31 D1"), "00 04 02 00 00 84 F0");
  EXPECT_EQ(rig.Exchange(kRemoteConnect), "");
}

TEST(RegsimFraming, LogHasOneTimeStampedLinePerFrameInAndOut) {
  SimRig rig;
  // The clock counts microseconds and the log prints milliseconds: 12345678 becomes 12345.678.
  rig.Wait(12345678);
  rig.Receive(kRemoteConnect);
  const std::string log = rig.Log();
  EXPECT_NE(log.find("12345.678 in  01 04 00 20 00 01 30 00\n12345.678 out 01 04 02 00 00 B9 30\n"),
            std::string::npos)
      << log;
}

TEST(RegsimFraming, PartWriteIsLoggedWithTheBytesTheDeviceTook) {
  SimRig rig;
  // The sink keeps 3 of the 7 reply bytes; a second attempt at the rest would show up in Writes
  // after a bar.
  rig.sink.room = 3;
  rig.Receive(kRemoteConnect);
  EXPECT_EQ(Writes(rig.sink), "01 04 02");
  EXPECT_NE(rig.Log().find("out 01 04 02 (device took 3 of 7)"), std::string::npos) << rig.Log();
}

}  // namespace
}  // namespace regsim_test
