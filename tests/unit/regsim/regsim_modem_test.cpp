// regsim's modem personality: the AT dialogue, the dial answers, the
// controller behind a connected call, the escape sequence and the hang-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regsim/modem_front.h"
#include "sim_rig.h"

namespace {

using regsim_test::Bytes;
using regsim_test::Hex;
using regsim_test::SimRig;

// Puts a ModemFront between the terminal and the rig's simulator. Both write to the same sink, so
// modem results and controller replies are read from one list of writes, from the count taken
// before the action onwards. Send hands over text and does not move the clock, Request hands over
// a frame and lets time pass, and ModemCommand works the modem from the operator's side. Wait
// alone leaves the modem behind, so a test that expects a dial or an escape to finish has to use
// WaitModem.
struct ModemRig : SimRig {
  // Text the terminal writes, in one read at the current time; what the
  // modem wrote back, joined.
  std::string Send(const std::string& text) {
    const std::size_t before = sink.writes.size();
    modem.Receive(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), now);
    return Written(before);
  }
  std::string Written(std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < sink.writes.size(); ++i) out.append(sink.writes[i].begin(), sink.writes[i].end());
    return out;
  }
  // A request through the modem; the controller's reply, if any, in hex.
  std::string Request(const std::string& hex) {
    const std::size_t before = sink.writes.size();
    const std::vector<std::uint8_t> bytes = Bytes(hex);
    modem.Receive(bytes.data(), bytes.size(), now);
    // Lets the simulator's silent interval pass too, so a frame that only silence can end is
    // answered before the writes are read.
    WaitModem(20000);
    std::vector<std::uint8_t> out;
    for (std::size_t i = before; i < sink.writes.size(); ++i) out.insert(out.end(), sink.writes[i].begin(), sink.writes[i].end());
    return Hex(out);
  }
  void WaitModem(regsim::Micros span) {
    // Wait has to come first because it moves the clock that the modem is then given.
    Wait(span);
    modem.Advance(now);
  }
  std::string ModemCommand(const std::string& line) {
    char reply[128];
    // True means that the modem took the line as its own, not that it obeyed: the refused "modem
    // answer ringing" returns true with a reply that starts with "error".
    EXPECT_TRUE(modem.RunCommand(line.c_str(), now, reply, sizeof reply));
    return reply;
  }
  regsim::ModemFront modem{sim, sink};
};

TEST(RegsimModem, EchoesAnswersAtAndTurnsTheEchoOff) {
  ModemRig rig;
  EXPECT_EQ(rig.Send("AT\r"), "AT\r\r\nOK\r\n");
  // The echo is still on while this line arrives, so it is echoed one last time.
  EXPECT_EQ(rig.Send("ATE0\r"), "ATE0\r\r\nOK\r\n");
  EXPECT_EQ(rig.Send("A"), "");
  EXPECT_EQ(rig.Send("T\r"), "\r\nOK\r\n");  // a command split across reads
  EXPECT_EQ(rig.Send("+++ATH\r"), "\r\nOK\r\n");
  // The plus signs are dropped in command mode: the log has ATH directly after the word modem.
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
    ModemRig rig;
    rig.Send("ATE0\r");
    EXPECT_EQ(rig.ModemCommand(c.command).rfind("ok", 0), 0u);
    EXPECT_EQ(rig.Send("ATDP5551234\r"), c.result);
    EXPECT_EQ(rig.modem.online(), c.online);
  }
  ModemRig rig;
  EXPECT_EQ(rig.ModemCommand("modem answer ringing").rfind("error", 0), 0u);
  char reply[64];
  EXPECT_FALSE(rig.modem.RunCommand("value p1 1", 0, reply, sizeof reply));
}

TEST(RegsimModem, ADialTakesTheChosenTimeAndAKeyPressEndsIt) {
  ModemRig rig;
  rig.Send("ATE0\r");
  rig.ModemCommand("modem delay 3000");
  EXPECT_EQ(rig.Send("ATDP1\r"), "");
  // The command takes milliseconds, the deadline is in microseconds: 3000 becomes 3000000.
  EXPECT_EQ(rig.modem.NextDeadline(), rig.now + 3000000);
  const std::size_t before = rig.sink.writes.size();
  rig.WaitModem(3000000);
  EXPECT_EQ(rig.Written(before), "\r\nCONNECT 9600\r\n");
  // While the call is up, text goes to the controller, so the call must end before ATDP1 can dial
  // again.
  rig.ModemCommand("modem hangup");
  rig.Send("ATDP1\r");
  rig.WaitModem(1000000);
  EXPECT_EQ(rig.Send("\r"), "\r\nNO CARRIER\r\n");
  // Goes past the 2000000 that were left of the dial, which shows that a dial ended by a key does
  // not connect later.
  rig.WaitModem(3000000);
  EXPECT_FALSE(rig.modem.online());
}

TEST(RegsimModem, AfterConnectTheControllerAnswersUntilTheEscapeSequence) {
  ModemRig rig;
  rig.Send("ATE0\r");
  EXPECT_EQ(rig.Send("ATDP1\r"), "\r\nCONNECT 9600\r\n");
  EXPECT_EQ(rig.Request("01 06 00 24 00 05 09 C2"), "01 06 00 24 00 05 09 C2");

  // "+++" without the silence before it is data.
  rig.WaitModem(200000);
  // Only 220000 have passed since the request was sent, 20000 of them inside Request.
  rig.Send("+++");
  rig.WaitModem(1500000);
  EXPECT_TRUE(rig.modem.online());

  // With a guard time before and after: command mode, "OK".
  rig.WaitModem(1100000);
  const std::size_t before = rig.sink.writes.size();
  EXPECT_EQ(rig.Send("+++"), "");
  rig.WaitModem(500000);
  EXPECT_TRUE(rig.modem.online());
  // 500000 after the plus signs was too early and 1100000 is enough, so the guard time after them
  // lies between the two.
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
  EXPECT_EQ(rig.Send("AT\r"), "\r\nOK\r\n");
}

}  // namespace

namespace {

TEST(RegsimModem, TheStoredProfileShapesEveryResultAndAtzBringsItBack) {
  ModemRig rig;
  EXPECT_EQ(rig.ModemCommand("modem profile E0V0X0&C0&D0"),
            "ok modem idle, echo off, numeric, results on, X0, &C0, &D0");
  // The profile applies at once, without an ATZ, and a numeric result has no line break before it.
  EXPECT_EQ(rig.Send("AT\r"), "0\r");
  rig.ModemCommand("modem answer busy");
  EXPECT_EQ(rig.Send("ATDP1\r"), "3\r");  // X0: BUSY is NO CARRIER
  // Settings take effect before the result of their own line is sent: V1 already turns this OK
  // into words, and the ATZ below answers in the stored numeric form.
  EXPECT_EQ(rig.Send("ATV1X4\r"), "\r\nOK\r\n");
  EXPECT_EQ(rig.Send("ATDP1\r"), "\r\nBUSY\r\n");
  EXPECT_EQ(rig.Send("ATZ\r"), "0\r");  // the stored profile again
  EXPECT_EQ(rig.Send("ATE0V1Q0X4&C1&D2\r"), "\r\nOK\r\n");
  EXPECT_EQ(rig.ModemCommand("modem"), "ok modem idle, echo off, verbose, results on, X4, &C1, &D2");
  EXPECT_NE(rig.Log().find("modem ATE0V1Q0X4&C1&D2"), std::string::npos);

  // Quiet: the commands are taken, nothing is answered; echo goes on.
  rig.ModemCommand("modem profile E1V1Q1");
  EXPECT_EQ(rig.Send("ATZ\r"), "ATZ\r");
  EXPECT_EQ(rig.Send("ATQ0\r"), "ATQ0\r\r\nOK\r\n");
  EXPECT_EQ(rig.ModemCommand("modem profile E0K9").rfind("error", 0), 0u);
}

TEST(RegsimModem, NumericConnectCodesAndNoAnswer) {
  // 14400 has no code of its own here and gives the plain connect code 1, while 9600 and 2400 give
  // 12 and 10.
  const struct {
    const char* answer;
    const char* result;
  } cases[] = {
      {"modem answer connect 9600", "12\r"},
      {"modem answer connect 2400", "10\r"},
      {"modem answer connect 14400", "1\r"},
      {"modem answer noanswer", "8\r"},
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

}  // namespace
