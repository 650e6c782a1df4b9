// The Hayes modem layer against modems with the stored profiles of the field,
// on a virtual clock: the set-up and the dial in both result forms, the
// results as line events, the data channel and the watch of the line while
// a call is up, and the hang-ups.
#include "connection/hayes_modem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fakes/hayes_profile_modem.h"
#include "fakes/captured_line_log.h"
#include "fakes/memory_settings.h"
#include "fakes/virtual_clock.h"

namespace {

using Strings = std::vector<std::string>;

// The virtual clock's reading when a test begins.
constexpr std::uint32_t kStartMs = 1000;

struct Events final : LineEventSink {
  void OnLineEvent(const LineEvent& e) override {
    char text[64];
    if (e.message == tapi::kLineReply) {
      std::snprintf(text, sizeof text, "reply %u %x", e.param1, e.param2);
    } else if (e.message == kLineLayerNotice) {
      std::snprintf(text, sizeof text, "notice %u", e.param1);
    } else {
      std::snprintf(text, sizeof text, "state %u %x %x", e.device, e.param1, e.param2);
    }
    log.push_back(text);
  }
  Strings Take() {
    Strings taken;
    taken.swap(log);
    return taken;
  }
  Strings log;
};

const Strings kSetUp = {"AT", "ATZ", "ATE0V1Q0X4&C1&D2"};

Strings With(Strings first, const Strings& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

struct HayesTest : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(layer.AddModem("COM3"));
    std::uint32_t count = 0;
    ASSERT_EQ(layer.Initialize(events, "ORB", &app, &count), 0u);
    ASSERT_EQ(count, 1u);
  }
  // lineOpen and lineMakeCall as the modem connection does them.
  void Place(const char* dialString = "P5551234") {
    if (!lineOpen) ASSERT_EQ(layer.Open(app, 0, tapi::kVersion14, &line), 0u);
    lineOpen = true;
    request = layer.MakeCall(line, &call, dialString, CallParams{});
    ASSERT_NE(request, 0u);
    ASSERT_EQ(request & tapi::kErrorBase, 0u);
  }
  // Time passes in PeekTimer ticks.
  void Run(std::uint32_t milliseconds) {
    for (std::uint32_t t = 0; t < milliseconds; t += 50) {
      clock.nowMs += 50;
      layer.Poll();
    }
  }
  std::string State(std::uint32_t state, std::uint32_t mode = 0) const {
    char text[64];
    std::snprintf(text, sizeof text, "state %u %x %x", call, state, mode);
    return text;
  }
  std::string Reply(std::uint32_t id, std::uint32_t result = 0) const {
    char text[64];
    std::snprintf(text, sizeof text, "reply %u %x", id, result);
    return text;
  }
  std::string Notice(std::uint32_t notice) const { return "notice " + std::to_string(notice); }
  // Placed, set up, connected and the channel handed to the link.
  SerialDevice* Connect() {
    Place();
    Run(300);
    EXPECT_EQ(events.Take(), (Strings{Reply(request), State(tapi::kCallDialing),
                                      State(tapi::kCallConnected)}));
    SerialDevice* channel = nullptr;
    EXPECT_EQ(layer.GetDataChannel(call, &channel), 0u);
    modem.TakeWritten();
    return channel;
  }
  // The link gives the channel back and drops the call, as the release does.
  std::uint32_t Release(SerialDevice* channel) {
    channel->Close();
    const std::uint32_t drop = layer.Drop(call);
    layer.Close(line);
    lineOpen = false;
    return drop;
  }

  VirtualClock clock{kStartMs};
  HayesProfileModem modem{clock.nowMs};
  HayesTelephony layer{modem, clock};
  Events events;
  std::uint32_t app = 0;
  std::uint32_t line = 0;
  std::uint32_t call = 0;
  std::uint32_t request = 0;
  bool lineOpen = false;
};

TEST_F(HayesTest, TheModemsAreUsableLineDevicesNamedByTheirPorts) {
  std::uint32_t version = 0;
  EXPECT_EQ(layer.NegotiateApiVersion(app, 0, tapi::kVersion13, tapi::kHighestVersion, &version), 0u);
  EXPECT_EQ(version, tapi::kVersion14);
  EXPECT_EQ(layer.NegotiateApiVersion(app, 1, tapi::kVersion13, tapi::kHighestVersion, &version),
            tapi::kErrBadDeviceId);
  std::uint8_t small[300] = {};
  tapi::SetRecordWord(small, 0, sizeof small);
  EXPECT_EQ(layer.GetDevCaps(app, 0, version, small), 0u);
  EXPECT_GT(tapi::RecordWord(small, tapi::kNeededSizeOffset), sizeof small);  // asks to grow
  std::uint8_t caps[400] = {};
  tapi::SetRecordWord(caps, 0, sizeof caps);
  ASSERT_EQ(layer.GetDevCaps(app, 0, version, caps), 0u);
  EXPECT_EQ(tapi::RecordWord(caps, tapi::kCapsBearerModes) & tapi::kBearerModeVoice, 1u);
  EXPECT_NE(tapi::RecordWord(caps, tapi::kCapsMediaModes) & tapi::kMediaModeDataModem, 0u);
  EXPECT_NE(tapi::RecordWord(caps, tapi::kCapsLineFeatures) & tapi::kLineFeatureMakeCall, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(caps + tapi::RecordWord(caps, tapi::kCapsLineNameOffset))),
            "Hayes modem (COM3)");
  EXPECT_TRUE(modem.TakeWritten().empty());  // nothing is sent before a call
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
    VirtualClock fresh{kStartMs};
    HayesProfileModem port(fresh.nowMs);
    port.stored = k.profile;
    port.chunkSize = 1;
    HayesTelephony hayes(port, fresh);
    Events seen;
    hayes.AddModem("COM3");
    std::uint32_t count = 0, h = 0, l = 0, placed = 0;
    hayes.Initialize(seen, "ORB", &h, &count);
    ASSERT_EQ(hayes.Open(h, 0, tapi::kVersion14, &l), 0u);
    const std::uint32_t id = hayes.MakeCall(l, &placed, "P5551234", CallParams{});
    for (int tick = 0; tick < 300 && seen.log.size() < 3; ++tick) {
      fresh.nowMs += 50;
      hayes.Poll();
    }
    char reply[32], dialling[32], connected[32];
    std::snprintf(reply, sizeof reply, "reply %u 0", id);
    std::snprintf(dialling, sizeof dialling, "state %u %x 0", placed, tapi::kCallDialing);
    std::snprintf(connected, sizeof connected, "state %u %x 0", placed, tapi::kCallConnected);
    EXPECT_EQ(seen.Take(), (Strings{reply, dialling, connected}));
    EXPECT_EQ(port.TakeWritten(), With(k.sent, {"ATDP5551234"}));
    CallInfo info;
    ASSERT_EQ(hayes.GetCallInfo(placed, &info), 0u);
    EXPECT_EQ(info.rate, 9600u);  // X4 after the set-up: CONNECT carries the rate
  }
}

TEST(HayesResults, EveryResultInBothForms) {
  struct Case {
    const char* line;
    HayesResult result;
    std::uint32_t rate;
  };
  const Case cases[] = {
      {"OK", HayesResult::Ok, 0},                 {"0", HayesResult::Ok, 0},
      {"CONNECT", HayesResult::Connect, 0},       {"1", HayesResult::Connect, 0},
      {"RING", HayesResult::Ring, 0},             {"2", HayesResult::Ring, 0},
      {"NO CARRIER", HayesResult::NoCarrier, 0},  {"3", HayesResult::NoCarrier, 0},
      {"ERROR", HayesResult::Error, 0},           {"4", HayesResult::Error, 0},
      {"CONNECT 1200", HayesResult::Connect, 1200}, {"5", HayesResult::Connect, 1200},
      {"NO DIALTONE", HayesResult::NoDialtone, 0}, {"NO DIAL TONE", HayesResult::NoDialtone, 0},
      {"6", HayesResult::NoDialtone, 0},          {"BUSY", HayesResult::Busy, 0},
      {"7", HayesResult::Busy, 0},                {"NO ANSWER", HayesResult::NoAnswer, 0},
      {"8", HayesResult::NoAnswer, 0},            {"9", HayesResult::Connect, 600},
      {"CONNECT 2400", HayesResult::Connect, 2400}, {"10", HayesResult::Connect, 2400},
      {"11", HayesResult::Connect, 4800},         {"CONNECT 9600", HayesResult::Connect, 9600},
      {"12", HayesResult::Connect, 9600},         {"CONNECT 9600/ARQ", HayesResult::Connect, 9600},
      {"CONNECT 14400 V42BIS", HayesResult::Connect, 14400}, {" OK ", HayesResult::Ok, 0},
      // Not results.
      {"", HayesResult::None, 0},                 {"13", HayesResult::None, 0},
      {"123", HayesResult::None, 0},
      {"OKAY", HayesResult::None, 0},             {"CONNECTED", HayesResult::None, 0},
      {"ATZ", HayesResult::None, 0},              {"CONNECT 99999999999", HayesResult::Connect, 0},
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
TEST_F(HayesTest, DialResultsBecomeCallStatesInBothForms) {
  struct Case {
    const char* result;
    Strings after;  // the events after the dialling state
    std::uint32_t waitMs;
  };
  const std::uint32_t c = 2;  // the call handle: line 1, call 2
  auto state = [&](std::uint32_t s, std::uint32_t mode = 0) {
    char text[64];
    std::snprintf(text, sizeof text, "state %u %x %x", c, s, mode);
    return std::string(text);
  };
  const Case cases[] = {
      {"CONNECT 9600", {state(tapi::kCallConnected)}, 0},
      {"BUSY", {state(tapi::kCallBusy), state(tapi::kCallDisconnected, tapi::kDisconnectBusy)}, 1000},
      {"NO CARRIER", {state(tapi::kCallDisconnected, tapi::kDisconnectNoAnswer)}, 0},
      {"NO DIALTONE", {state(tapi::kCallDisconnected, tapi::kDisconnectNoDialTone)}, 0},
      {"NO ANSWER",
       {"notice " + std::to_string(kNoticeNoAnswer),
        state(tapi::kCallDisconnected, tapi::kDisconnectNoAnswer)}, 0},
      {"ERROR", {state(tapi::kCallDisconnected, tapi::kDisconnectUnavail)}, 0},
      // An incoming ring while dialling changes nothing; the dial then times out.
      {"RING", {"notice " + std::to_string(kNoticeNoAnswer),
                state(tapi::kCallDisconnected, tapi::kDisconnectNoAnswer)}, 61000},
  };
  for (const bool verbose : {true, false}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.result) + (verbose ? " (V1)" : " (V0)"));
      VirtualClock fresh{kStartMs};
      HayesProfileModem port(fresh.nowMs);
      port.chunkSize = 1;
      port.dialResult = k.result;
      // A set-up that leaves the result form as the modem stored it.
      port.stored.verbose = verbose;
      HayesTelephony hayes(port, fresh);
      hayes.SetModemInit("ATE0");
      Events seen;
      hayes.AddModem("COM3");
      std::uint32_t count = 0, h = 0, l = 0, placed = 0;
      hayes.Initialize(seen, "ORB", &h, &count);
      ASSERT_EQ(hayes.Open(h, 0, tapi::kVersion14, &l), 0u);
      hayes.MakeCall(l, &placed, "P5551234", CallParams{});
      ASSERT_EQ(placed, c);
      for (std::uint32_t t = 0; t <= 1000 + k.waitMs; t += 50) {
        fresh.nowMs += 50;
        hayes.Poll();
      }
      Strings got = seen.Take();
      ASSERT_GE(got.size(), 2u);
      EXPECT_EQ(got[1], state(tapi::kCallDialing));
      EXPECT_EQ(Strings(got.begin() + 2, got.end()), k.after);
    }
  }
}

TEST_F(HayesTest, ModemInitReplacesTheSecondCommandAndAnErrorEndsTheAttempt) {
  layer.SetModemInit("E0V1&K3");  // "AT" is put in front
  modem.refuse = "&K3";
  Place();
  Run(200);
  EXPECT_EQ(modem.TakeWritten(), (Strings{"AT", "ATZ", "ATE0V1&K3"}));
  EXPECT_EQ(events.Take(), (Strings{Reply(request, tapi::kErrOperationFailed),
                                    Notice(kNoticeCommandRefused)}));
  char refused[64] = {};
  EXPECT_GT(layer.RefusedCommand(refused, sizeof refused), 0u);
  EXPECT_STREQ(refused, "ATE0V1&K3");
  // The line stays open: a new attempt runs the whole set-up again.
  modem.refuse.clear();
  Place();
  Run(200);
  EXPECT_EQ(modem.TakeWritten(), (Strings{"AT", "ATZ", "ATE0V1&K3", "ATDP5551234"}));
  EXPECT_EQ(layer.RefusedCommand(refused, sizeof refused), 0u);

  EXPECT_FALSE(layer.SetModemInit(""));
  EXPECT_FALSE(layer.SetModemInit("ATZ\rATD1"));  // one command line only
  EXPECT_FALSE(layer.SetModemInit(std::string(70, 'E').c_str()));
}

TEST_F(HayesTest, TheCheckIsRetriedAndAModemThatNeverAnswersFailsTheRequest) {
  modem.ignoreCommands = 1;  // misses the first AT
  Place();
  Run(2100);
  Run(200);
  EXPECT_EQ(modem.TakeWritten(), With({"AT", "AT", "ATZ", "ATE0V1Q0X4&C1&D2"}, {"ATDP5551234"}));
  EXPECT_EQ(events.Take(), (Strings{Reply(request), State(tapi::kCallDialing),
                                    State(tapi::kCallConnected)}));
}

TEST_F(HayesTest, AMissingModemOrAPortThatCannotOpenFailsTheRequest) {
  modem.present = false;
  Place();
  Run(9900);  // three checks, ATZ and the set-up, 2 s each
  EXPECT_TRUE(events.Take().empty());
  Run(200);
  EXPECT_EQ(events.Take(), (Strings{Reply(request, tapi::kErrOperationFailed)}));
  EXPECT_EQ(modem.TakeWritten(), (Strings{"AT", "AT", "AT", "ATZ", "ATE0V1Q0X4&C1&D2"}));
  // The line stays open; the port is given back only when it closes.
  EXPECT_TRUE(modem.IsOpen());
  EXPECT_EQ(layer.Close(line), 0u);
  lineOpen = false;
  EXPECT_FALSE(modem.IsOpen());

  modem.openFails = true;
  Place();
  Run(50);
  EXPECT_EQ(events.Take(), (Strings{Reply(request, tapi::kErrResourceUnavail)}));
}

TEST_F(HayesTest, APortThatCannotOpenTellsTheLogWhy) {
  CapturedLineLog log;
  layer.SetLog(&log.Log());
  modem.openFails = true;  // held by another program
  Place();
  Run(50);
  EXPECT_EQ(events.Take(), (Strings{Reply(request, tapi::kErrResourceUnavail)}));
  EXPECT_EQ(log.Lines(), (Strings{"open COM3: busy"}));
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
  EXPECT_TRUE(events.Take().empty());

  // No session: nothing reads, yet the modem's NO CARRIER is seen within a tick.
  Run(5000);
  modem.FarEndHangsUp();
  Run(50);
  EXPECT_EQ(events.Take(), (Strings{State(tapi::kCallDisconnected, tapi::kDisconnectNormal)}));
  // The drop of a disconnected call needs neither DTR nor the escape.
  modem.TakeWritten();
  const std::uint32_t drop = Release(channel);
  Run(100);
  EXPECT_EQ(modem.TakeWritten(), (Strings{"ATH"}));
  EXPECT_EQ(events.Take(), (Strings{Reply(drop), State(tapi::kCallIdle)}));
}

TEST_F(HayesTest, AWrittenFrameWhoseReadNeverComesStopsHoldingTheWatchBack) {
  modem.reportsDcd = false;
  SerialDevice* channel = Connect();
  const std::uint8_t frame[] = {0x01, 0x03};
  channel->Write(frame, sizeof frame);  // the request is discarded before its read
  modem.FarEndHangsUp();
  Run(2500);
  EXPECT_TRUE(events.Take().empty());
  Run(1000);
  EXPECT_EQ(events.Take(), (Strings{State(tapi::kCallDisconnected, tapi::kDisconnectNormal)}));
}

TEST_F(HayesTest, ACarrierDropOnDcdIsSeenOnTheNextTickOnlyAfterTheCarrierWasSeen) {
  modem.stored.c = 0;  // a stored &C0 is undone by the set-up's &C1
  Connect();
  Run(500);
  EXPECT_TRUE(events.Take().empty());
  // The far end goes without a word: DCD alone.
  modem.FarEndHangsUp();
  modem.FlushAndPurge();  // the NO CARRIER is lost
  Run(50);
  EXPECT_EQ(events.Take(), (Strings{State(tapi::kCallDisconnected, tapi::kDisconnectNormal)}));
}

TEST_F(HayesTest, APortThatNeverShowsTheCarrierTellsNothingByDcd) {
  modem.stored.c = 0;
  layer.SetModemInit("ATE0V1&C0");  // DCD stays forced on ...
  modem.reportsDcd = false;         // ... or the port does not report it
  Connect();
  Run(1000);
  EXPECT_TRUE(events.Take().empty());
}

struct HangUpCase {
  const char* what;
  bool dtrWorks;
  int dtrMode;  // &D of the modem after the set-up
  Strings sent;
  bool dtrDropped;
};

TEST_F(HayesTest, HangUpsDropDtrFirstAndEscapeOnlyWhenThatDidNotEndTheCall) {
  const HangUpCase cases[] = {
      {"DTR ends the call (&D2)", true, 2, {}, true},
      {"DTR ignored (&D0): the guarded escape, then ATH", true, 0, {"+++", "ATH"}, true},
      {"a port without DTR (a pty): the escape at once", false, 2, {"+++", "ATH"}, false},
  };
  for (const HangUpCase& k : cases) {
    SCOPED_TRACE(k.what);
    VirtualClock fresh{kStartMs};
    HayesProfileModem port(fresh.nowMs);
    port.dtrWorks = k.dtrWorks;
    HayesTelephony hayes(port, fresh);
    hayes.SetModemInit(k.dtrMode == 2 ? "ATE0V1Q0X4&C1&D2" : "ATE0V1Q0X4&C1&D0");
    Events seen;
    hayes.AddModem("COM3");
    std::uint32_t count = 0, h = 0, l = 0, placed = 0;
    hayes.Initialize(seen, "ORB", &h, &count);
    hayes.Open(h, 0, tapi::kVersion14, &l);
    hayes.MakeCall(l, &placed, "P1", CallParams{});
    auto run = [&](std::uint32_t ms) {
      for (std::uint32_t t = 0; t < ms; t += 50) {
        fresh.nowMs += 50;
        hayes.Poll();
      }
    };
    run(300);
    SerialDevice* channel = nullptr;
    ASSERT_EQ(hayes.GetDataChannel(placed, &channel), 0u);
    const std::uint8_t frame[] = {0x01, 0x03};
    channel->Write(frame, sizeof frame);  // the link's last frame
    port.TakeWritten();
    seen.Take();
    channel->Close();
    const std::uint32_t drop = hayes.Drop(placed);
    hayes.Close(l);
    run(6000);
    const Strings sent = port.TakeWritten();
    EXPECT_EQ(sent, k.sent);
    EXPECT_EQ(port.dtrLog.size() > 1, k.dtrDropped);
    if (k.dtrDropped) {
      // Raised for the call, then dropped for a second and raised again.
      ASSERT_EQ(port.dtrLog.size(), 3u);
      EXPECT_EQ(port.dtrLog[1].substr(0, 4), "off ");
      const std::uint32_t off = std::stoul(port.dtrLog[1].substr(4));
      const std::uint32_t on = std::stoul(port.dtrLog[2].substr(3));
      EXPECT_GE(on - off, 1000u);
    }
    EXPECT_FALSE(port.InCall());
    char reply[32], idle[32];
    std::snprintf(reply, sizeof reply, "reply %u 0", drop);
    std::snprintf(idle, sizeof idle, "state %u %x 0", placed, tapi::kCallIdle);
    EXPECT_EQ(seen.Take(), (Strings{reply, idle}));
    EXPECT_FALSE(port.IsOpen());  // the line was closed: the port is given back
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
  events.Take();
  ASSERT_EQ(layer.GetDataChannel(call, &channel), 0u);
  modem.s12Ms = 5000;
  modem.TakeWritten();
  const std::uint32_t drop = Release(channel);
  Run(6000);
  EXPECT_EQ(modem.TakeWritten(), (Strings{"+++"}));
  EXPECT_EQ(events.Take(), (Strings{Notice(kNoticeHangUpUnconfirmed), Reply(drop),
                                    State(tapi::kCallIdle)}));
  EXPECT_FALSE(modem.IsOpen());
}

TEST_F(HayesTest, ANewCallWhileTheLastOneHangsUpDialsWhenTheHangUpIsDone) {
  modem.dtrWorks = false;
  SerialDevice* channel = Connect();
  const std::uint32_t first = call;
  const std::uint32_t drop = Release(channel);
  Place("P777");
  ASSERT_NE(call, first);
  Run(4000);
  EXPECT_EQ(modem.TakeWritten(), With({"+++", "ATH"}, With(kSetUp, {"ATDP777"})));
  Strings seen = events.Take();
  char idle[64];
  std::snprintf(idle, sizeof idle, "state %u %x 0", first, tapi::kCallIdle);
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], Reply(drop));
  EXPECT_EQ(seen[1], idle);  // for the old call, not the new one
  EXPECT_EQ(Strings(seen.begin() + 2, seen.end()),
            (Strings{Reply(request), State(tapi::kCallDialing), State(tapi::kCallConnected)}));
}

// The poll thread's teardown drops the call and closes the line while the
// interface thread's ticks go on, and its steps run while the watch reads.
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
    layer.Drop(callHandle);
    layer.Close(line);
    released = true;
  });
  for (int tick = 0; tick < 2000 && !released.load(); ++tick) layer.Poll();
  pollThread.join();
  lineOpen = false;
  Run(4000);
  Strings sent = modem.TakeWritten();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(Strings(sent.end() - 2, sent.end()), (Strings{"+++", "ATH"}));
  EXPECT_FALSE(modem.IsOpen());
}

TEST_F(HayesTest, ShutdownEndsTheCallWithinItsBoundWhateverTheModemDoes) {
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
    VirtualClock fresh{kStartMs};
    HayesProfileModem port(fresh.nowMs);
    port.dtrWorks = k.dtrWorks;
    port.s12Ms = k.s12Ms;
    HayesTelephony hayes(port, fresh);
    Events seen;
    hayes.AddModem("COM3");
    std::uint32_t count = 0, h = 0, l = 0, placed = 0;
    hayes.Initialize(seen, "ORB", &h, &count);
    hayes.Open(h, 0, tapi::kVersion14, &l);
    hayes.MakeCall(l, &placed, "P1", CallParams{});
    for (int t = 0; t < 6; ++t) {
      fresh.nowMs += 50;
      hayes.Poll();
    }
    SerialDevice* channel = nullptr;
    ASSERT_EQ(hayes.GetDataChannel(placed, &channel), 0u);
    const std::uint8_t frame[] = {0x01, 0x03};
    channel->Write(frame, sizeof frame);  // a session was running
    channel->Close();                      // the program closes the link first
    port.TakeWritten();
    const std::uint32_t start = fresh.nowMs;
    hayes.Shutdown(h);
    const std::uint32_t took = fresh.nowMs - start;
    std::printf("[ figure ] shutdown hang-up, %s: %u ms (virtual)\n", k.what, took);
    EXPECT_LE(took, 2700u);
    EXPECT_EQ(port.TakeWritten(), k.sent);
    EXPECT_FALSE(port.IsOpen());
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
  HayesTelephony layer(port, clock);
  LoadHayesModems(settings, layer);
  EXPECT_EQ(layer.ModemCount(), 3);
  EXPECT_EQ(settings.opens, settings.closes);
  Events events;
  std::uint32_t count = 0, h = 0, l = 0, placed = 0;
  layer.Initialize(events, "ORB", &h, &count);
  layer.Open(h, 0, tapi::kVersion14, &l);
  layer.MakeCall(l, &placed, "P1", CallParams{});
  for (int t = 0; t < 6; ++t) {
    clock.nowMs += 50;
    layer.Poll();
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
