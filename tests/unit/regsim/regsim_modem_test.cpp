// regsim's modem personality: the AT dialogue, the dial answers, the
// controller behind a connected call, the escape sequence and the hang-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/frame_codec.h"
#include "regsim/modem_front.h"
#include "sim_rig.h"

namespace {

using regsim_test::Bytes;
using regsim_test::Hex;
using regsim_test::SimRig;

// Puts the modem in front of the rig's simulated controller, on the same sink, so the modem's
// texts and the controller's replies are both read from sink.writes. The helpers note the number
// of writes before they act and return only what was added since. Time is the rig's `now`, in
// microseconds, and moves only when a test waits.
struct ModemRig : SimRig {
  // Text the terminal writes, in one read at the current time; what the
  // modem wrote back, joined.
  std::string Send(const std::string& text) {
    const std::size_t before = sink.writes.size();
    modem.Receive(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), now);
    return Written(before);
  }
  // Joins the writes from index `from` on, so a test does not depend on how the modem splits its
  // output; Written(0) is everything so far.
  std::string Written(std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < sink.writes.size(); ++i)
      out.append(sink.writes[i].begin(), sink.writes[i].end());
    return out;
  }
  // A request through the modem; the controller's reply, if any, in hex.
  std::string Request(const std::string& hex) {
    const std::size_t before = sink.writes.size();
    const std::vector<std::uint8_t> bytes = Bytes(hex);
    modem.Receive(bytes.data(), bytes.size(), now);
    WaitModem(20000);
    std::vector<std::uint8_t> out;
    for (std::size_t i = before; i < sink.writes.size(); ++i)
      out.insert(out.end(), sink.writes[i].begin(), sink.writes[i].end());
    return Hex(out);
  }
  // Moves the time in one step and then calls Advance once, which lets the modem act on what has
  // fallen due. To see the state before a deadline, a test must wait in two parts.
  void WaitModem(regsim::Micros span) {
    Wait(span);
    modem.Advance(now);
  }
  std::string ModemCommand(const std::string& line) {
    char reply[128];
    // True means the line was a modem command, even if it was refused: the refusal is in the
    // reply, which then starts with "error".
    EXPECT_TRUE(modem.RunCommand(line.c_str(), now, reply, sizeof reply));
    return reply;
  }
  regsim::ModemFront modem{sim, sink};
};

TEST(RegsimModem, EchoesAnswersAtAndTurnsTheEchoOff) {
  ModemRig rig;
  EXPECT_EQ(rig.Send("AT\r"), "AT\r\r\nOK\r\n");
  // The echo is still on while this command arrives, so its own text comes back once more.
  EXPECT_EQ(rig.Send("ATE0\r"), "ATE0\r\r\nOK\r\n");
  EXPECT_EQ(rig.Send("A"), "");
  EXPECT_EQ(rig.Send("T\r"), "\r\nOK\r\n");  // a command split across reads
  // In command mode the plus signs are skipped and the ATH behind them is run; the log shows it
  // without them.
  EXPECT_EQ(rig.Send("+++ATH\r"), "\r\nOK\r\n");
  EXPECT_NE(rig.Log().find("modem ATH"), std::string::npos);
}

TEST(RegsimModem, TheCommandChoosesTheAnswerToADial) {
  const struct {
    const char* command;
    const char* result;
    bool online;
  } cases[] = {
      {"modem answer busy", "\r\nBUSY\r\n", false},
      {"modem answer nocarrier", "\r\nNO CARRIER\r\n", false},
      {"modem answer nodialtone", "\r\nNO DIALTONE\r\n", false},
      {"modem answer connect 14400", "\r\nCONNECT 14400\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // A new rig for each case, as a connected call would take the next dial as data.
    ModemRig rig;
    rig.Send("ATE0\r");
    EXPECT_EQ(rig.ModemCommand(c.command).rfind("ok", 0), 0u);
    EXPECT_EQ(rig.Send("ATDP5551234\r"), c.result);
    EXPECT_EQ(rig.modem.online(), c.online);
  }
  ModemRig rig;
  EXPECT_EQ(rig.ModemCommand("modem answer ringing").rfind("error", 0), 0u);
  char reply[64];
  // A line that is not for the modem returns false instead of an error reply.
  EXPECT_FALSE(rig.modem.RunCommand("value p1 1", 0, reply, sizeof reply));
}

TEST(RegsimModem, ADialTakesTheChosenTimeAndAKeyPressEndsIt) {
  ModemRig rig;
  rig.Send("ATE0\r");
  rig.ModemCommand("modem delay 3000");
  EXPECT_EQ(rig.Send("ATDP1\r"), "");
  // The delay is given in milliseconds, the deadline in microseconds: 3000 becomes 3000000.
  EXPECT_EQ(rig.modem.NextDeadline(), rig.now + 3000000);
  const std::size_t before = rig.sink.writes.size();
  rig.WaitModem(3000000);
  EXPECT_EQ(rig.Written(before), "\r\nCONNECT 9600\r\n");
  rig.ModemCommand("modem hangup");
  rig.Send("ATDP1\r");
  rig.WaitModem(1000000);
  EXPECT_EQ(rig.Send("\r"), "\r\nNO CARRIER\r\n");
  // Waits past the time the dropped dial would have connected, to show that it does not connect
  // late.
  rig.WaitModem(3000000);
  EXPECT_FALSE(rig.modem.online());
}

TEST(RegsimModem, AfterConnectTheControllerAnswersUntilTheEscapeSequence) {
  ModemRig rig;
  rig.Send("ATE0\r");
  EXPECT_EQ(rig.Send("ATDP1\r"), "\r\nCONNECT 9600\r\n");
  // The controller confirms a write (function 06) by sending back the same frame, so request and
  // reply are equal.
  EXPECT_EQ(rig.Request("01 06 00 24 00 05 09 C2"), "01 06 00 24 00 05 09 C2");

  // "+++" without the silence before it is data.
  rig.WaitModem(200000);
  rig.Send("+++");
  rig.WaitModem(1500000);
  EXPECT_TRUE(rig.modem.online());

  // With a guard time before and after: command mode, "OK".
  rig.WaitModem(1100000);
  const std::size_t before = rig.sink.writes.size();
  EXPECT_EQ(rig.Send("+++"), "");
  // 500 ms after the plus signs the call is still online; at 500 + 600 = 1100 ms the guard time is
  // over and "OK" comes.
  rig.WaitModem(500000);
  EXPECT_TRUE(rig.modem.online());
  rig.WaitModem(600000);
  EXPECT_FALSE(rig.modem.online());
  EXPECT_EQ(rig.Written(before), "\r\nOK\r\n");
  EXPECT_EQ(rig.Send("ATH\r"), "\r\nOK\r\n");
  EXPECT_EQ(rig.ModemCommand("modem hangup").rfind("error", 0), 0u);  // no call left
}

TEST(RegsimModem, TheFarEndHangsUpWithNoCarrier) {
  ModemRig rig;
  rig.Send("ATE0\r");
  rig.Send("ATD5\r");
  const std::size_t before = rig.sink.writes.size();
  EXPECT_EQ(rig.ModemCommand("modem hangup"), "ok hung up");
  EXPECT_EQ(rig.Written(before), "\r\nNO CARRIER\r\n");
  EXPECT_FALSE(rig.modem.online());
  // Requests now reach the modem's command mode, not the controller.
  EXPECT_EQ(rig.Request("01 06 00 24 00 05 09 C2"), "");
  // The eight request bytes hold no carriage return, so they are still pending here; the AT behind
  // them must be found all the same.
  EXPECT_EQ(rig.Send("AT\r"), "\r\nOK\r\n");
}

}  // namespace

namespace {

TEST(RegsimModem, TheStoredProfileShapesEveryResultAndAtzBringsItBack) {
  ModemRig rig;
  EXPECT_EQ(rig.ModemCommand("modem profile E0V0X0&C0&D0"),
            "ok modem idle, echo off, numeric, results on, X0, &C0, &D0");
  EXPECT_EQ(rig.Send("AT\r"), "0\r");
  rig.ModemCommand("modem answer busy");
  EXPECT_EQ(rig.Send("ATDP1\r"), "3\r");  // X0: BUSY is NO CARRIER
  // The new settings already shape the answer to their own line: V1 turns the numeric "0" into
  // "OK", and X4 lets BUSY through on the next dial.
  EXPECT_EQ(rig.Send("ATV1X4\r"), "\r\nOK\r\n");
  EXPECT_EQ(rig.Send("ATDP1\r"), "\r\nBUSY\r\n");
  EXPECT_EQ(rig.Send("ATZ\r"), "0\r");  // the stored profile again
  EXPECT_EQ(rig.Send("ATE0V1Q0X4&C1&D2\r"), "\r\nOK\r\n");
  EXPECT_EQ(rig.ModemCommand("modem"),
            "ok modem idle, echo off, verbose, results on, X4, &C1, &D2");
  EXPECT_NE(rig.Log().find("modem ATE0V1Q0X4&C1&D2"), std::string::npos);

  // Quiet: the commands are taken, nothing is answered; echo goes on.
  rig.ModemCommand("modem profile E1V1Q1");
  // Q1 silences the result but not the echo, so only the typed text comes back.
  EXPECT_EQ(rig.Send("ATZ\r"), "ATZ\r");
  EXPECT_EQ(rig.Send("ATQ0\r"), "ATQ0\r\r\nOK\r\n");
  EXPECT_EQ(rig.ModemCommand("modem profile E0K9").rfind("error", 0), 0u);
}

TEST(RegsimModem, NumericConnectCodesAndNoAnswer) {
  const struct {
    const char* answer;
    const char* result;
  } cases[] = {
      {"modem answer connect 9600", "12\r"}, {"modem answer connect 2400", "10\r"},
      {"modem answer connect 14400", "1\r"}, {"modem answer noanswer", "8\r"},
      {"modem answer nodialtone", "6\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ModemRig rig;
    rig.ModemCommand("modem profile E0V0");
    rig.ModemCommand(c.answer);
    EXPECT_EQ(rig.Send("ATDP5551234\r"), c.result);
  }
  ModemRig rig;
  rig.Send("ATE0\r");
  rig.ModemCommand("modem answer noanswer");
  EXPECT_EQ(rig.Send("ATDP5551234\r"), "\r\nNO ANSWER\r\n");
  EXPECT_FALSE(rig.modem.online());
}

TEST(RegsimModem, TheFarEndHangsUpAnIdleConnectedCall) {
  ModemRig rig;
  rig.Send("ATE0\r");
  EXPECT_EQ(rig.Send("ATDP1\r"), "\r\nCONNECT 9600\r\n");
  rig.WaitModem(5000000);  // nothing goes over the line
  EXPECT_EQ(rig.ModemCommand("modem hangup"), "ok hung up");
  EXPECT_FALSE(rig.modem.online());
  EXPECT_NE(rig.Written(0).find("\r\nNO CARRIER\r\n"), std::string::npos);
}

// A write of mode 5 to `address`, whose echo shows who answers.
std::string ModeWrite(std::uint8_t address) {
  std::vector<std::uint8_t> frame = {address, 0x06, 0x00, 0x24, 0x00, 0x05};
  // The CRC covers the six bytes before it. For address 01 the frame is 01 06 00 24 00 05 09 C2,
  // as written out in the tests above.
  const std::uint16_t crc = FrameCrc(frame.data(), frame.size());
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));  // the high half goes first
  frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  return Hex(frame);
}

TEST(RegsimModem, TheFleetRoutesEachNumberToItsSiteAndBehaviour) {
  ModemRig rig;
  rig.Send("ATE0\r");
  // Each entry is a number, an address in hex, a behaviour and, for the last, a value for the
  // controller's state.
  for (const char* site : {"555-1 07 busy:1", "5552 08 noanswer", "5553 09 hangup:0.5",
                           "5554 0A silent", "5555 0B answers failure=3"}) {
    EXPECT_EQ(rig.ModemCommand(std::string("modem fleet ") + site).rfind("ok", 0), 0u) << site;
  }
  const struct {
    const char* dial;
    const char* result;
    std::uint8_t address;  // who answers once connected
    bool controllerAnswers;
  } calls[] = {
      {"ATDP5551\r", "\r\nBUSY\r\n", 0, false},
      {"ATDP555-1\r", "\r\nCONNECT 9600\r\n", 0x07, true},
      {"ATDP5552\r", "\r\nNO ANSWER\r\n", 0, false},
      {"ATDP5552\r", "\r\nNO ANSWER\r\n", 0, false},
      {"ATDP9999\r", "\r\nNO ANSWER\r\n", 0, false},
      {"ATDP5554\r", "\r\nCONNECT 9600\r\n", 0x0A, false},
      {"ATDT5555\r", "\r\nCONNECT 9600\r\n", 0x0B, true},
  };
  // The calls share one rig and their order counts: busy:1 is used up by the first dial of 5551,
  // so the second, written 555-1, connects. An unknown number such as 9999 is not answered.
  for (const auto& call : calls) {
    SCOPED_TRACE(call.dial);
    EXPECT_EQ(rig.Send(call.dial), call.result);
    if (!rig.modem.online()) continue;
    const std::string write = ModeWrite(call.address);
    EXPECT_EQ(rig.Request(write), call.controllerAnswers ? write : "");
    // The next address must stay silent even where it belongs to another site: 0x07 + 1 is the
    // address of 5552.
    EXPECT_EQ(rig.Request(ModeWrite(call.address + 1)), "") << "another address answered";
    // The silence on both sides of "+++" makes it an escape; without it ATH and the next dial
    // would go to the controller as data.
    rig.WaitModem(1100000);
    rig.Send("+++");
    rig.WaitModem(1100000);
    rig.Send("ATH\r");
  }
  EXPECT_EQ(rig.sim.state().m.failure, 3);

  // A site that hangs up half a second after the call connected.
  EXPECT_EQ(rig.Send("ATDP5553\r"), "\r\nCONNECT 9600\r\n");
  const std::size_t before = rig.sink.writes.size();
  // The site hangs up after 500 ms: at 400 the call stands, at 400 + 200 = 600 it is gone.
  rig.WaitModem(400000);
  EXPECT_TRUE(rig.modem.online());
  rig.WaitModem(200000);
  EXPECT_EQ(rig.Written(before), "\r\nNO CARRIER\r\n");
  EXPECT_FALSE(rig.modem.online());
  EXPECT_NE(rig.Log().find("route P5553 -> 5553"), std::string::npos);
}

TEST(RegsimModem, TheFleetRefusesASiteItCannotPlay) {
  ModemRig rig;
  // One fault in each: no address or behaviour, a three-digit address, an unknown behaviour, a
  // hang-up time of 0, a count that is no number, a setting without a value, a dial number of
  // letters.
  for (const char* bad :
       {"modem fleet 5551", "modem fleet 5551 123 answers", "modem fleet 5551 07 sings",
        "modem fleet 5551 07 hangup:0", "modem fleet 5551 07 busy:x",
        "modem fleet 5551 07 answers p1", "modem fleet abc 07 answers"}) {
    EXPECT_EQ(rig.ModemCommand(bad).rfind("error fleet", 0), 0u) << bad;
  }
  // A refused site leaves no partial entry behind.
  EXPECT_EQ(rig.ModemCommand("modem fleet"), "ok fleet: empty");
}

}  // namespace
