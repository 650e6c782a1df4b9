// The Hayes dialler against modems with the stored profiles of the field,
// on a virtual clock: the set-up and the dial in both result forms, the
// results as call events, the data channel and the watch of the line while
// a call is up, and the hang-ups.
#include "hayes/hayes_dialler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "connection/dial_string.h"
#include "fakes/captured_line_log.h"
#include "fakes/hayes_profile_modem.h"
#include "fakes/memory_settings.h"
#include "fakes/virtual_clock.h"
#include "hayes/hayes_results.h"
#include "hayes/hayes_settings.h"

namespace {

using Strings = std::vector<std::string>;

// The virtual clock's reading when a test begins.
constexpr std::uint32_t kStartMs = 1000;

const char* CauseName(CallDropCause cause) {
  switch (cause) {
    case CallDropCause::FarEndHungUp:
      return "hung up";
    case CallDropCause::Busy:
      return "busy";
    case CallDropCause::NoAnswer:
      return "no answer";
    case CallDropCause::NoDialTone:
      return "no dial tone";
    case CallDropCause::Unavailable:
      return "unavailable";
    case CallDropCause::Other:
      return "other";
  }
  return "?";
}

// Each event as a line: "connected 1 9600", "dropped 1 busy", "ended 1".
std::string Describe(const CallEvent& e) {
  const std::string call = " " + std::to_string(e.call);
  switch (e.kind) {
    case CallEventKind::Placed:
      return "placed" + call;
    case CallEventKind::NotPlaced:
      return "not placed" + call;
    case CallEventKind::CommandRefused:
      return "refused" + call + " " + e.command;
    case CallEventKind::Dialling:
      return "dialling" + call;
    case CallEventKind::Busy:
      return "busy" + call;
    case CallEventKind::NoAnswer:
      return "no answer" + call;
    case CallEventKind::Connected:
      return "connected" + call + (e.rateKnown ? " " + std::to_string(e.rate) : "");
    case CallEventKind::Dropped:
      return "dropped" + call + " " + CauseName(e.cause);
    case CallEventKind::Ended:
      return "ended" + call + (e.hangUpConfirmed ? "" : " unconfirmed");
  }
  return "?";
}

struct Events final : CallEventSink {
  void OnCallEvent(const CallEvent& e) override {
    log.push_back(Describe(e));
    if (e.kind == CallEventKind::Connected) channel = e.channel;
  }
  Strings Take() {
    Strings taken;
    taken.swap(log);
    return taken;
  }
  Strings log;
  SerialDevice* channel = nullptr;
};

const Strings kSetUp = {"AT", "ATZ", "ATE0V1Q0X4&C1&D2"};

Strings With(Strings first, const Strings& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// One modem on COM3 behind a dialler, on a clock of its own.
struct Rig {
  explicit Rig(const HayesTimes& times = HayesTimes{}) : dialler(modem, clock, times) {
    dialler.AddModem("COM3");
  }
  void Start() {
    ModemList modems;
    DiallerFailure failure;
    ASSERT_TRUE(dialler.Start(events, &modems, &failure));
    ASSERT_EQ(modems.count, 1);
  }
  std::uint32_t Dial(const char* number = "5551234") {
    std::uint32_t call = 0;
    DiallerFailure failure;
    EXPECT_TRUE(dialler.Dial(0, number, DialMethod::Pulse, &call, &failure));
    EXPECT_NE(call, 0u);
    return call;
  }
  // Time passes in PeekTimer ticks.
  void Run(std::uint32_t milliseconds) {
    for (std::uint32_t t = 0; t < milliseconds; t += 50) {
      clock.nowMs += 50;
      dialler.Tick();
    }
  }
  VirtualClock clock{kStartMs};
  HayesProfileModem modem{clock.nowMs};
  HayesDialler dialler;
  Events events;
};

std::string Event(const char* what, std::uint32_t call, const char* rest = nullptr) {
  return std::string(what) + " " + std::to_string(call) +
         (rest != nullptr ? std::string(" ") + rest : "");
}

struct HayesTest : ::testing::Test {
  void SetUp() override { rig.Start(); }
  void Place(const char* number = "5551234") { call = rig.Dial(number); }
  void Run(std::uint32_t milliseconds) { rig.Run(milliseconds); }
  // Placed, set up, connected and the channel handed to the link.
  SerialDevice* Connect() {
    Place();
    Run(300);
    EXPECT_EQ(rig.events.Take(), (Strings{Event("placed", call), Event("dialling", call),
                                          Event("connected", call, "9600")}));
    rig.modem.TakeWritten();
    return rig.events.channel;
  }
  // The link gives the channel back and the call is given up, as the release does.
  void Release(SerialDevice* channel) {
    channel->Close();
    rig.dialler.HangUp(call);
  }
  Rig rig;
  HayesProfileModem& modem = rig.modem;
  std::uint32_t call = 0;
};

TEST_F(HayesTest, TheModemsAreNamedByTheirPortsAndNothingIsSentBeforeACall) {
  Rig two;
  two.dialler.AddModem("COM10");
  ModemList modems;
  DiallerFailure failure;
  ASSERT_TRUE(two.dialler.Start(two.events, &modems, &failure));
  ASSERT_EQ(modems.count, 2);
  EXPECT_STREQ(modems.names[0], "Hayes modem (COM3)");
  EXPECT_STREQ(modems.names[1], "Hayes modem (COM10)");
  EXPECT_TRUE(two.modem.TakeWritten().empty());
}

// Whatever profile the modem stored, the set-up brings it to one the layer
// knows, and the call connects. Every result comes a byte per read.
TEST_F(HayesTest, EveryStoredProfileIsSetUpAndConnects) {
  struct Case {
    const char* what;
    HayesProfile profile;
    Strings sent;  // up to the dial
  };
  HayesProfile echoOff;
  echoOff.echo = false;
  HayesProfile numeric;
  numeric.verbose = false;
  HayesProfile quiet;
  quiet.quiet = true;
  HayesProfile quietSilent;  // no echo and no results: nothing shows a modem is there
  quietSilent.quiet = true;
  quietSilent.echo = false;
  HayesProfile basic;
  basic.x = 0;
  HayesProfile forcedDcd;
  forcedDcd.c = 0;
  forcedDcd.d = 0;
  const Case cases[] = {
      {"echo on, verbose (the factory profile)", HayesProfile{}, kSetUp},
      {"echo off", echoOff, kSetUp},
      {"numeric results (V0)", numeric, kSetUp},
      {"quiet (Q1): AT asked three times", quiet, {"AT", "AT", "AT", "ATZ", "ATE0V1Q0X4&C1&D2"}},
      {"quiet without echo", quietSilent, {"AT", "AT", "AT", "ATZ", "ATE0V1Q0X4&C1&D2"}},
      {"X0", basic, kSetUp},
      {"DCD forced on, DTR ignored (&C0 &D0)", forcedDcd, kSetUp},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Rig fresh;
    fresh.modem.stored = k.profile;
    fresh.modem.chunkSize = 1;
    fresh.Start();
    const std::uint32_t placed = fresh.Dial();
    for (int tick = 0; tick < 300 && fresh.events.log.size() < 3; ++tick) fresh.Run(50);
    // X4 after the set-up: CONNECT carries the rate.
    EXPECT_EQ(fresh.events.Take(), (Strings{Event("placed", placed), Event("dialling", placed),
                                            Event("connected", placed, "9600")}));
    EXPECT_EQ(fresh.modem.TakeWritten(), With(k.sent, {"ATDP5551234"}));
  }
}

TEST(HayesResults, EveryResultInBothForms) {
  struct Case {
    const char* line;
    HayesResult result;
    std::uint32_t rate;
  };
  const Case cases[] = {
      {"OK", HayesResult::Ok, 0},
      {"0", HayesResult::Ok, 0},
      {"CONNECT", HayesResult::Connect, 0},
      {"1", HayesResult::Connect, 0},
      {"RING", HayesResult::Ring, 0},
      {"2", HayesResult::Ring, 0},
      {"NO CARRIER", HayesResult::NoCarrier, 0},
      {"3", HayesResult::NoCarrier, 0},
      {"ERROR", HayesResult::Error, 0},
      {"4", HayesResult::Error, 0},
      {"CONNECT 1200", HayesResult::Connect, 1200},
      {"5", HayesResult::Connect, 1200},
      {"NO DIALTONE", HayesResult::NoDialtone, 0},
      {"NO DIAL TONE", HayesResult::NoDialtone, 0},
      {"6", HayesResult::NoDialtone, 0},
      {"BUSY", HayesResult::Busy, 0},
      {"7", HayesResult::Busy, 0},
      {"NO ANSWER", HayesResult::NoAnswer, 0},
      {"8", HayesResult::NoAnswer, 0},
      {"9", HayesResult::Connect, 600},
      {"CONNECT 2400", HayesResult::Connect, 2400},
      {"10", HayesResult::Connect, 2400},
      {"11", HayesResult::Connect, 4800},
      {"CONNECT 9600", HayesResult::Connect, 9600},
      {"12", HayesResult::Connect, 9600},
      {"CONNECT 9600/ARQ", HayesResult::Connect, 9600},
      {"CONNECT 14400 V42BIS", HayesResult::Connect, 14400},
      {" OK ", HayesResult::Ok, 0},
      // Not results.
      {"", HayesResult::None, 0},
      {"13", HayesResult::None, 0},
      {"123", HayesResult::None, 0},
      {"OKAY", HayesResult::None, 0},
      {"CONNECTED", HayesResult::None, 0},
      {"ATZ", HayesResult::None, 0},
      {"CONNECT 99999999999", HayesResult::Connect, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    const HayesResultLine parsed = ParseHayesResult(k.line);
    EXPECT_EQ(parsed.result, k.result);
    EXPECT_EQ(parsed.rate, k.rate);
  }
  EXPECT_EQ(ParseHayesResult(nullptr).result, HayesResult::None);
}

// The dial's results, verbose and numeric, each a byte per read.
TEST(HayesDial, DialResultsBecomeCallEventsInBothForms) {
  struct Case {
    const char* result;
    Strings after;  // the events after the dialling
    std::uint32_t waitMs;
  };
  const Case cases[] = {
      {"CONNECT 9600", {"connected 1 9600"}, 0},
      {"CONNECT", {"connected 1"}, 0},
      {"BUSY", {"busy 1", "dropped 1 busy"}, 1000},
      {"NO CARRIER", {"dropped 1 no answer"}, 0},
      {"NO DIALTONE", {"dropped 1 no dial tone"}, 0},
      {"NO ANSWER", {"no answer 1", "dropped 1 no answer"}, 0},
      {"ERROR", {"dropped 1 unavailable"}, 0},
      // An incoming ring while dialling changes nothing; the dial then times out.
      {"RING", {"no answer 1", "dropped 1 no answer"}, 61000},
  };
  for (const bool verbose : {true, false}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.result) + (verbose ? " (V1)" : " (V0)"));
      Rig fresh;
      fresh.modem.chunkSize = 1;
      fresh.modem.dialResult = k.result;
      // A set-up that leaves the result form as the modem stored it.
      fresh.modem.stored.verbose = verbose;
      fresh.dialler.SetModemInit("ATE0");
      fresh.Start();
      ASSERT_EQ(fresh.Dial(), 1u);
      fresh.Run(1050 + k.waitMs);
      Strings got = fresh.events.Take();
      ASSERT_GE(got.size(), 2u);
      EXPECT_EQ(got[1], "dialling 1");
      EXPECT_EQ(Strings(got.begin() + 2, got.end()), k.after);
    }
  }
}

TEST_F(HayesTest, ModemInitReplacesTheSecondCommandAndAnErrorEndsTheAttempt) {
  rig.dialler.SetModemInit("E0V1&K3");  // "AT" is put in front
  modem.refuse = "&K3";
  Place();
  Run(200);
  EXPECT_EQ(modem.TakeWritten(), (Strings{"AT", "ATZ", "ATE0V1&K3"}));
  EXPECT_EQ(rig.events.Take(),
            (Strings{Event("not placed", call), Event("refused", call, "ATE0V1&K3")}));
  // The modem stays held: a new attempt runs the whole set-up again.
  modem.refuse.clear();
  rig.dialler.HangUp(call);
  Place();
  Run(200);
  EXPECT_EQ(modem.TakeWritten(), (Strings{"AT", "ATZ", "ATE0V1&K3", "ATDP5551234"}));
  EXPECT_EQ(rig.events.Take(), (Strings{Event("placed", call), Event("dialling", call),
                                        Event("connected", call, "9600")}));
}

// A ModemInit is one command line that changes settings only: anything that
// would start or end a call in the set-up is refused at load, as a line end is.
TEST(HayesSettings, AModemInitThatWouldStartOrEndACallIsRefused) {
  const struct {
    const char* text;
    const char* profile;  // null: refused
  } cases[] = {
      {"ATE0V1Q0X4&C1&D2", "ATE0V1Q0X4&C1&D2"},
      {"E0V1&K3", "ATE0V1&K3"},
      {"ATE0V1X3&C1&D2S7=45", "ATE0V1X3&C1&D2S7=45"},
      {"at&f&d2 s0=0 \\n3 %c1", "at&f&d2 s0=0 \\n3 %c1"},
      {"AT+MS=V32;E0", "AT+MS=V32;E0"},
      {"ATD5550000", nullptr},
      {"ATE0DT123", nullptr},
      {"ATA", nullptr},
      {"ATE0H0", nullptr},
      {"ATO", nullptr},
      {"ATZ", nullptr},
      {"ATE0 z", nullptr},
      {"AT+MS=V32;H", nullptr},
      {"+++", nullptr},
      {"ATE0+++", nullptr},
      {"", nullptr},
      {"ATZ\rATD1", nullptr},
      {"ATE0\x80", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char profile[64] = {};
    EXPECT_EQ(ModemInitIsUsable(c.text, profile, sizeof profile), c.profile != nullptr);
    if (c.profile != nullptr) EXPECT_STREQ(profile, c.profile);
  }
  char profile[64];
  EXPECT_FALSE(ModemInitIsUsable(std::string(70, 'E').c_str(), profile, sizeof profile));
}

TEST_F(HayesTest, TheCheckIsRetriedAndAModemThatNeverAnswersFailsTheRequest) {
  modem.ignoreCommands = 1;  // misses the first AT
  Place();
  Run(2100);
  Run(200);
  EXPECT_EQ(modem.TakeWritten(), With({"AT", "AT", "ATZ", "ATE0V1Q0X4&C1&D2"}, {"ATDP5551234"}));
  EXPECT_EQ(rig.events.Take(), (Strings{Event("placed", call), Event("dialling", call),
                                        Event("connected", call, "9600")}));
}

TEST_F(HayesTest, AMissingModemOrAPortThatCannotOpenFailsTheRequest) {
  modem.present = false;
  Place();
  Run(9900);  // three checks, ATZ and the set-up, 2 s each
  EXPECT_TRUE(rig.events.Take().empty());
  Run(200);
  EXPECT_EQ(rig.events.Take(), (Strings{Event("not placed", call)}));
  EXPECT_EQ(modem.TakeWritten(), (Strings{"AT", "AT", "AT", "ATZ", "ATE0V1Q0X4&C1&D2"}));
  // The modem stays held; the port is given back only with it.
  EXPECT_TRUE(modem.IsOpen());
  rig.dialler.HangUp(call);
  EXPECT_FALSE(modem.IsOpen());

  modem.openFails = true;
  Place();
  Run(50);
  EXPECT_EQ(rig.events.Take(), (Strings{Event("not placed", call)}));
}

// A modem that is switched off holds DSR and CTS low: it is unavailable at
// once, without the set-up's silence. A port that reports neither line
// keeps the silence rule (the case above).
TEST_F(HayesTest, AModemThatHoldsDsrAndCtsLowIsUnavailableAtOnce) {
  CapturedLineLog log;
  rig.dialler.SetLog(&log.Log());
  modem.present = false;
  modem.readyLines = 0;
  Place();
  Run(50);
  EXPECT_EQ(rig.events.Take(), (Strings{Event("not placed", call)}));
  EXPECT_TRUE(modem.TakeWritten().empty());
  EXPECT_EQ(log.Lines(), (Strings{"modem not ready: DSR and CTS off"}));
  // Either line on: the dialogue runs as ever.
  rig.dialler.HangUp(call);
  modem.present = true;
  modem.readyLines = 1;
  Place();
  Run(300);
  EXPECT_EQ(rig.events.Take().size(), 3u);
}

TEST_F(HayesTest, APortThatCannotOpenTellsTheLogWhyWithTheSystemsNumber) {
  CapturedLineLog log;
  rig.dialler.SetLog(&log.Log());
  modem.openFails = true;  // held by another program
  Place();
  Run(50);
  EXPECT_EQ(rig.events.Take(), (Strings{Event("not placed", call)}));
  modem.systemError = 0;
  rig.dialler.HangUp(call);
  Place();
  Run(50);
  EXPECT_EQ(log.Lines(), (Strings{"open COM3: busy (system error 5)", "open COM3: busy"}));
}

// The set-up's commands may still connect (a stored profile that answers, a
// modem that dials from its own memory): no call of ours is placed, and the
// one the set-up started is hung up.
TEST_F(HayesTest, ACallTheSetUpStartedIsHungUp) {
  modem.setUpResult = "CONNECT 9600";
  modem.dtrWorks = false;
  Place();
  Run(6000);
  const Strings sent = modem.TakeWritten();
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(Strings(sent.begin(), sent.begin() + 2), (Strings{"AT", "ATZ"}));
  EXPECT_EQ(Strings(sent.end() - 2, sent.end()), (Strings{"+++", "ATH"}));
  EXPECT_EQ(rig.events.Take(), (Strings{Event("not placed", call), Event("ended", call)}));
  EXPECT_FALSE(modem.InCall());
}

// The link's steps pass through; the far end's hang-up is seen while no
// request is under way, and never by reading a request's reply.
TEST_F(HayesTest, TheIdleLineIsWatchedButARepliesBytesAreLeftToTheLink) {
  modem.reportsDcd = false;
  SerialDevice* channel = Connect();
  ASSERT_EQ(channel->ApplyTimeouts(LinkTimeouts{}), DeviceOutcome::Ok);
  const std::uint8_t frame[] = {0x00, 0x03, 0x2B, 0x2B, 0x2B};
  EXPECT_TRUE(channel->Write(frame, sizeof frame));
  modem.FarEndSends(std::string("\x00\x03\x02", 3));
  Run(200);  // the ticks go on between the write and the read
  std::uint8_t reply[8];
  std::uint32_t got = 0;
  EXPECT_TRUE(channel->Read(reply, sizeof reply, &got));
  EXPECT_EQ(got, 3u);
  EXPECT_TRUE(rig.events.Take().empty());

  // No session: nothing reads, yet the modem's NO CARRIER is seen within a tick.
  Run(5000);
  modem.FarEndHangsUp();
  Run(50);
  EXPECT_EQ(rig.events.Take(), (Strings{Event("dropped", call, "hung up")}));
  // The hang-up of a call that is down needs neither DTR nor the escape.
  modem.TakeWritten();
  Release(channel);
  Run(100);
  EXPECT_EQ(modem.TakeWritten(), (Strings{"ATH"}));
  EXPECT_EQ(rig.events.Take(), (Strings{Event("ended", call)}));
}

TEST_F(HayesTest, AWrittenFrameWhoseReadNeverComesStopsHoldingTheWatchBack) {
  modem.reportsDcd = false;
  SerialDevice* channel = Connect();
  const std::uint8_t frame[] = {0x01, 0x03};
  channel->Write(frame, sizeof frame);  // the request is discarded before its read
  modem.FarEndHangsUp();
  Run(2500);
  EXPECT_TRUE(rig.events.Take().empty());
  Run(1000);
  EXPECT_EQ(rig.events.Take(), (Strings{Event("dropped", call, "hung up")}));
}

TEST_F(HayesTest, ACarrierDropOnDcdIsSeenOnTheNextTickOnlyAfterTheCarrierWasSeen) {
  modem.stored.c = 0;  // a stored &C0 is undone by the set-up's &C1
  Connect();
  Run(500);
  EXPECT_TRUE(rig.events.Take().empty());
  // The far end goes without a word: DCD alone.
  modem.FarEndHangsUp();
  modem.FlushAndPurge();  // the NO CARRIER is lost
  Run(50);
  EXPECT_EQ(rig.events.Take(), (Strings{Event("dropped", call, "hung up")}));
}

TEST_F(HayesTest, APortThatNeverShowsTheCarrierTellsNothingByDcd) {
  modem.stored.c = 0;
  rig.dialler.SetModemInit("ATE0V1&C0");  // DCD stays forced on ...
  modem.reportsDcd = false;               // ... or the port does not report it
  Connect();
  Run(1000);
  EXPECT_TRUE(rig.events.Take().empty());
}

struct HangUpCase {
  const char* what;
  bool dtrWorks;
  int dtrMode;  // &D of the modem after the set-up
  Strings sent;
  bool dtrDropped;
};

TEST(HayesHangUp, HangUpsDropDtrFirstAndEscapeOnlyWhenThatDidNotEndTheCall) {
  const HangUpCase cases[] = {
      {"DTR ends the call (&D2)", true, 2, {}, true},
      {"DTR ignored (&D0): the guarded escape, then ATH", true, 0, {"+++", "ATH"}, true},
      {"a port without DTR (a pty): the escape at once", false, 2, {"+++", "ATH"}, false},
  };
  for (const HangUpCase& k : cases) {
    SCOPED_TRACE(k.what);
    Rig fresh;
    fresh.modem.dtrWorks = k.dtrWorks;
    fresh.dialler.SetModemInit(k.dtrMode == 2 ? "ATE0V1Q0X4&C1&D2" : "ATE0V1Q0X4&C1&D0");
    fresh.Start();
    const std::uint32_t placed = fresh.Dial("1");
    fresh.Run(300);
    SerialDevice* channel = fresh.events.channel;
    ASSERT_NE(channel, nullptr);
    const std::uint8_t frame[] = {0x01, 0x03};
    channel->Write(frame, sizeof frame);  // the link's last frame
    fresh.modem.TakeWritten();
    fresh.events.Take();
    channel->Close();
    fresh.dialler.HangUp(placed);
    fresh.Run(6000);
    EXPECT_EQ(fresh.modem.TakeWritten(), k.sent);
    EXPECT_EQ(fresh.modem.dtrLog.size() > 1, k.dtrDropped);
    if (k.dtrDropped) {
      // Raised for the call, then dropped for a second and raised again.
      ASSERT_EQ(fresh.modem.dtrLog.size(), 3u);
      EXPECT_EQ(fresh.modem.dtrLog[1].substr(0, 4), "off ");
      const std::uint32_t off = std::stoul(fresh.modem.dtrLog[1].substr(4));
      const std::uint32_t on = std::stoul(fresh.modem.dtrLog[2].substr(3));
      EXPECT_GE(on - off, 1000u);
    }
    EXPECT_FALSE(fresh.modem.InCall());
    EXPECT_EQ(fresh.events.Take(), (Strings{Event("ended", placed)}));
    EXPECT_FALSE(fresh.modem.IsOpen());  // the modem was given up: the port is given back
  }
}

TEST_F(HayesTest, TheEscapeKeepsItsGuardTimesAndNeverSendsAthIntoALiveCall) {
  modem.dtrWorks = false;
  SerialDevice* channel = Connect();
  const std::uint8_t frame[] = {0x01, 0x03};
  channel->Write(frame, sizeof frame);  // the link's last frame
  modem.TakeWritten();
  Release(channel);
  Run(1100);
  EXPECT_TRUE(modem.TakeWritten().empty());  // silence first
  Run(200);
  EXPECT_EQ(modem.TakeWritten(), (Strings{"+++"}));
  Run(3000);
  EXPECT_EQ(modem.TakeWritten(), (Strings{"ATH"}));

  // A modem that takes "+++" for data (its guard is longer than ours): no OK,
  // no carrier drop. Nothing more is sent; the port is closed and it says so.
  Place();
  Run(300);
  rig.events.Take();
  channel = rig.events.channel;
  modem.s12Ms = 5000;
  modem.TakeWritten();
  Release(channel);
  Run(6000);
  EXPECT_EQ(modem.TakeWritten(), (Strings{"+++"}));
  EXPECT_EQ(rig.events.Take(), (Strings{Event("ended", call, "unconfirmed")}));
  EXPECT_FALSE(modem.IsOpen());
}

// Within the escape only the modem's own answer counts: a whole line after
// the guard. The far end's "0" (OK in V0) or "3" (NO CARRIER) in the data,
// during the guard or run on from a line under way, never sends ATH into
// the call that is still up.
TEST(HayesHangUp, TheEscapeTakesOnlyAWholeLineAfterTheGuard) {
  const struct {
    const char* what;
    std::uint32_t atMs;  // after the escape was sent
    std::string bytes;   // from the far end, the modem still online
  } cases[] = {
      {"an OK of the data within the guard", 200, "\r0\r"},
      {"a NO CARRIER of the data within the guard", 600, "3\r"},
      {"an OK of the data begun within the guard, ended after it", 900, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig fresh;
    fresh.modem.dtrWorks = false;
    fresh.modem.s12Ms = 5000;  // takes the escape for data: it stays online
    fresh.dialler.SetModemInit("ATE0V0X4&C1&D2");
    fresh.Start();
    const std::uint32_t placed = fresh.Dial("1");
    fresh.Run(300);
    SerialDevice* channel = fresh.events.channel;
    ASSERT_NE(channel, nullptr);
    fresh.events.Take();
    channel->Close();
    fresh.dialler.HangUp(placed);
    fresh.modem.TakeWritten();
    // The escape goes out after the guard before it.
    for (int tick = 0; tick < 40 && fresh.modem.TakeWritten().empty(); ++tick) fresh.Run(50);
    fresh.Run(c.atMs);
    fresh.modem.FarEndSends(c.bytes);
    fresh.Run(50);
    if (c.bytes == "0") {
      fresh.Run(400);  // the guard is over: the end of that line arrives
      fresh.modem.FarEndSends("\r");
    }
    fresh.Run(3000);
    EXPECT_EQ(fresh.modem.TakeWritten(), Strings{}) << "no ATH into the call";
    EXPECT_EQ(fresh.events.Take(), (Strings{Event("ended", placed, "unconfirmed")}));
  }
}

TEST_F(HayesTest, ANewCallWhileTheLastOneHangsUpDialsWhenTheHangUpIsDone) {
  modem.dtrWorks = false;
  SerialDevice* channel = Connect();
  const std::uint32_t first = call;
  Release(channel);
  Place("777");
  ASSERT_NE(call, first);
  Run(4000);
  EXPECT_EQ(modem.TakeWritten(), With({"+++", "ATH"}, With(kSetUp, {"ATDP777"})));
  // The old call's end, then the new one's events.
  EXPECT_EQ(rig.events.Take(),
            (Strings{Event("ended", first), Event("placed", call), Event("dialling", call),
                     Event("connected", call, "9600")}));
}

// The poll thread's teardown hangs the call up while the interface thread's
// ticks go on, and its steps run while the watch reads.
TEST_F(HayesTest, AReleaseFromThePollThreadWhileTheTicksRunKeepsOneHangUp) {
  modem.dtrWorks = false;
  modem.reportsDcd = false;
  SerialDevice* channel = Connect();
  std::atomic<bool> released{false};
  const std::uint32_t callHandle = call;
  std::thread pollThread([&] {
    std::uint8_t bytes[8];
    std::uint32_t got = 0;
    for (int i = 0; i < 200; ++i) {
      channel->FlushAndPurge();
      channel->Write(bytes, 2);
      channel->Read(bytes, sizeof bytes, &got);
    }
    channel->Close();
    rig.dialler.HangUp(callHandle);
    released = true;
  });
  for (int tick = 0; tick < 2000 && !released.load(); ++tick) rig.dialler.Tick();
  pollThread.join();
  Run(4000);
  Strings sent = modem.TakeWritten();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(Strings(sent.end() - 2, sent.end()), (Strings{"+++", "ATH"}));
  EXPECT_FALSE(modem.IsOpen());
}

TEST(HayesStop, TheEndOfTheProgramEndsTheCallWithinItsBoundWhateverTheModemDoes) {
  struct Case {
    const char* what;
    bool dtrWorks;
    std::uint32_t s12Ms;
    Strings sent;
  };
  const Case cases[] = {
      {"DTR ends it", true, 1000, {}},
      {"the escape ends it", false, 1000, {"+++", "ATH"}},
      {"nothing ends it: the port is closed at the bound", false, 60000, {"+++"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Rig fresh;
    fresh.modem.dtrWorks = k.dtrWorks;
    fresh.modem.s12Ms = k.s12Ms;
    fresh.Start();
    fresh.Dial("1");
    fresh.Run(300);
    SerialDevice* channel = fresh.events.channel;
    ASSERT_NE(channel, nullptr);
    const std::uint8_t frame[] = {0x01, 0x03};
    channel->Write(frame, sizeof frame);  // a session was running
    channel->Close();                     // the program closes the link first
    fresh.modem.TakeWritten();
    const std::uint32_t start = fresh.clock.nowMs;
    fresh.dialler.Stop();
    const std::uint32_t took = fresh.clock.nowMs - start;
    std::printf("[ figure ] shutdown hang-up, %s: %u ms (virtual)\n", k.what, took);
    EXPECT_LE(took, 2700u);
    EXPECT_EQ(fresh.modem.TakeWritten(), k.sent);
    EXPECT_FALSE(fresh.modem.IsOpen());
  }
}

TEST(HayesSettings, ModemsComeFromModem0ToModem8AndModemInitBesideThem) {
  MemorySettings settings;
  settings.PutString("Modem0", "COM3");
  settings.PutString("Modem2", "");
  settings.PutString("Modem3", "COM10");
  settings.PutString("Modem8", "\\\\.\\COM12");
  settings.PutString("Modem9", "COM9");
  settings.PutString("ModemInit", "ATE0V1X3&C1&D2S7=45");
  VirtualClock clock{kStartMs};
  HayesProfileModem port(clock.nowMs);
  HayesDialler dialler(port, clock);
  LoadHayesModems(settings, dialler);
  EXPECT_EQ(dialler.ModemCount(), 3);
  EXPECT_EQ(settings.opens, settings.closes);
  Events events;
  ModemList modems;
  DiallerFailure failure;
  std::uint32_t placed = 0;
  dialler.Start(events, &modems, &failure);
  dialler.Dial(0, "1", DialMethod::Pulse, &placed, &failure);
  for (int t = 0; t < 6; ++t) {
    clock.nowMs += 50;
    dialler.Tick();
  }
  EXPECT_EQ(port.TakeWritten(), (Strings{"AT", "ATZ", "ATE0V1X3&C1&D2S7=45", "ATDP1"}));
}

TEST(DialString, OnlyDiallingCharactersPass) {
  for (const char* good : {"", "5551234", "8,W495 123-45-67", "*70#", "P12T34", "@!"}) {
    EXPECT_TRUE(IsDialString(good)) << good;
  }
  for (const char* bad : {"12\rATZ", "12;", "1a", "p12", "12\n", "+7", "1\x80", "12ATH"}) {
    EXPECT_FALSE(IsDialString(bad)) << bad;
  }
}

}  // namespace
