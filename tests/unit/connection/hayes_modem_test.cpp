// The Hayes modem layer against a scripted modem line on a virtual clock:
// the AT dialogue of a call, its results as line events, the data channel,
// the carrier drop and the hang-up.
#include "connection/hayes_modem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>
#include <functional>
#include <string>
#include <vector>

#include "fakes/memory_settings.h"

namespace {

using Strings = std::vector<std::string>;

class VirtualClock final : public HayesClock {
 public:
  std::uint32_t NowMs() override { return now.load(); }
  void Sleep(std::uint32_t milliseconds) override {
    now += milliseconds;
    if (onSleep) onSleep();
  }
  std::atomic<std::uint32_t> now{1000};
  std::function<void()> onSleep;
};

// The modem's side of the port: what the layer wrote, with the time, and
// chunks of input that each read delivers one at a time.
class ModemLine final : public SerialDevice {
 public:
  explicit ModemLine(VirtualClock& clock) : clock_(clock) {}
  bool Open(const char* name) override {
    if (!opens || open_) return false;
    openedName = name;
    open_ = true;
    return true;
  }
  bool ApplyLineSettings() override { return open_; }
  bool ApplyTimeouts(const LinkTimeouts& t) override {
    timeouts = t;
    return open_;
  }
  void FlushAndPurge() override { ++purges; }
  bool Write(const std::uint8_t* bytes, std::uint32_t count) override {
    if (!open_) return false;
    const std::string text(reinterpret_cast<const char*>(bytes), count);
    written.push_back(text);
    writtenAt.push_back(clock_.now);
    return true;
  }
  bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override {
    *got = 0;
    if (!open_) return false;
    if (input.empty()) return true;
    std::string& chunk = input.front();
    const std::size_t n = chunk.size() < count ? chunk.size() : count;
    chunk.copy(reinterpret_cast<char*>(buffer), n);
    chunk.erase(0, n);
    if (chunk.empty()) input.pop_front();
    *got = static_cast<std::uint32_t>(n);
    return true;
  }
  void AbortPending() override {}
  void Close() override {
    if (open_) ++closes;
    open_ = false;
  }
  bool IsOpen() const override { return open_; }
  int CarrierDetect() override { return carrier; }

  Strings TakeWritten() {
    Strings taken;
    taken.swap(written);
    return taken;
  }

  bool opens = true;
  int carrier = -1;
  std::string openedName;
  LinkTimeouts timeouts;
  std::deque<std::string> input;
  Strings written;
  std::vector<std::uint32_t> writtenAt;
  int purges = 0;
  int closes = 0;

 private:
  VirtualClock& clock_;
  bool open_ = false;
};

struct Events final : LineEventSink {
  void OnLineEvent(const LineEvent& e) override {
    char text[64];
    if (e.message == tapi::kLineReply) {
      std::snprintf(text, sizeof text, "reply %u %x", e.param1, e.param2);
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

struct HayesTest : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(modem.AddModem("COM3"));
    std::uint32_t count = 0;
    ASSERT_EQ(modem.Initialize(events, "ORB", &app, &count), 0u);
    ASSERT_EQ(count, 1u);
  }
  // lineOpen and lineMakeCall as the modem connection does them.
  void Place(const char* dialString = "P5551234") {
    ASSERT_EQ(modem.Open(app, 0, tapi::kVersion14, &line), 0u);
    request = modem.MakeCall(line, &call, dialString, CallParams{});
    ASSERT_NE(request, 0u);
    ASSERT_EQ(request & tapi::kErrorBase, 0u);
  }
  // Time passes in PeekTimer ticks.
  void Run(std::uint32_t milliseconds) {
    for (std::uint32_t t = 0; t < milliseconds; t += 50) {
      clock.now += 50;
      modem.Poll();
    }
  }
  void Answer(std::initializer_list<std::string> chunks) {
    for (const std::string& chunk : chunks) line_.input.push_back(chunk);
    Run(50);
  }
  std::string State(std::uint32_t state, std::uint32_t mode = 0) {
    char text[64];
    std::snprintf(text, sizeof text, "state %u %x %x", call, state, mode);
    return text;
  }
  std::string Reply(std::uint32_t id, std::uint32_t result = 0) {
    char text[64];
    std::snprintf(text, sizeof text, "reply %u %x", id, result);
    return text;
  }
  void ConnectAt9600() {
    Place();
    Answer({"\r\nOK\r\n"});
    Answer({"\r\nCONNECT 9600\r\n"});
    events.Take();
    line_.TakeWritten();
  }

  VirtualClock clock;
  ModemLine line_{clock};
  HayesTelephony modem{line_, clock};
  Events events;
  std::uint32_t app = 0;
  std::uint32_t line = 0;
  std::uint32_t call = 0;
  std::uint32_t request = 0;
};

TEST_F(HayesTest, TheModemsAreUsableLineDevicesNamedByTheirPorts) {
  std::uint32_t version = 0;
  EXPECT_EQ(modem.NegotiateApiVersion(app, 0, tapi::kVersion13, tapi::kHighestVersion, &version), 0u);
  EXPECT_EQ(version, tapi::kVersion14);
  EXPECT_EQ(modem.NegotiateApiVersion(app, 1, tapi::kVersion13, tapi::kHighestVersion, &version),
            tapi::kErrBadDeviceId);
  std::uint8_t small[300] = {};
  tapi::SetRecordWord(small, 0, sizeof small);
  EXPECT_EQ(modem.GetDevCaps(app, 0, version, small), 0u);
  EXPECT_GT(tapi::RecordWord(small, tapi::kNeededSizeOffset), sizeof small);  // asks to grow
  std::uint8_t caps[400] = {};
  tapi::SetRecordWord(caps, 0, sizeof caps);
  ASSERT_EQ(modem.GetDevCaps(app, 0, version, caps), 0u);
  EXPECT_EQ(tapi::RecordWord(caps, tapi::kCapsBearerModes) & tapi::kBearerModeVoice, 1u);
  EXPECT_NE(tapi::RecordWord(caps, tapi::kCapsMediaModes) & tapi::kMediaModeDataModem, 0u);
  EXPECT_NE(tapi::RecordWord(caps, tapi::kCapsLineFeatures) & tapi::kLineFeatureMakeCall, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(caps + tapi::RecordWord(caps, tapi::kCapsLineNameOffset))),
            "Hayes modem (COM3)");
  EXPECT_TRUE(line_.TakeWritten().empty());  // nothing is sent before a call
}

TEST_F(HayesTest, DialResultsBecomeCallStates) {
  struct Case {
    const char* what;
    std::vector<std::string> check;  // the answer to AT
    std::vector<std::string> dial;   // the answer to ATDP
    std::uint32_t waitMs;
    Strings events;  // after the check's reply and the dialling state
    std::uint32_t rate;
  };
  const std::uint32_t c = 2;  // the call handle: line 1, call 2
  auto state = [&](std::uint32_t s, std::uint32_t mode = 0) {
    char text[64];
    std::snprintf(text, sizeof text, "state %u %x %x", c, s, mode);
    return std::string(text);
  };
  const Case cases[] = {
      {"connect, echo off", {"\r\nOK\r\n"}, {"\r\nCONNECT 9600\r\n"}, 0,
       {state(tapi::kCallConnected)}, 9600},
      {"connect, echo on, split across reads", {"AT\r", "\r\nO", "K\r\n"},
       {"ATDP5551234\r\r\nCON", "NECT 96", "00\r\n"}, 0, {state(tapi::kCallConnected)}, 9600},
      {"busy, ended a second later", {"\r\nOK\r\n"}, {"\r\nBUSY\r\n"}, 1000,
       {state(tapi::kCallBusy), state(tapi::kCallDisconnected, tapi::kDisconnectBusy)}, 0},
      {"no carrier", {"\r\nOK\r\n"}, {"\r\nNO CARRIER\r\n"}, 0,
       {state(tapi::kCallDisconnected, tapi::kDisconnectNoAnswer)}, 0},
      {"no dial tone", {"\r\nOK\r\n"}, {"\r\nNO DIALTONE\r\n"}, 0,
       {state(tapi::kCallDisconnected, tapi::kDisconnectNoDialTone)}, 0},
      {"silence after dialling", {"\r\nOK\r\n"}, {}, 61000,
       {state(tapi::kCallDisconnected, tapi::kDisconnectNoAnswer)}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    VirtualClock fresh;
    ModemLine port(fresh);
    HayesTelephony layer(port, fresh);
    Events seen;
    layer.AddModem("COM3");
    std::uint32_t count = 0, h = 0, l = 0, placed = 0;
    layer.Initialize(seen, "ORB", &h, &count);
    ASSERT_EQ(layer.Open(h, 0, tapi::kVersion14, &l), 0u);
    const std::uint32_t id = layer.MakeCall(l, &placed, "P5551234", CallParams{});
    ASSERT_EQ(placed, c);
    EXPECT_EQ(port.openedName, "COM3");
    EXPECT_EQ(port.TakeWritten(), (Strings{"AT\r"}));
    auto run = [&](std::uint32_t ms) {
      for (std::uint32_t t = 0; t <= ms; t += 50) {
        fresh.now += 50;
        layer.Poll();
      }
    };
    for (const std::string& chunk : k.check) port.input.push_back(chunk);
    run(50);
    char reply[32];
    std::snprintf(reply, sizeof reply, "reply %u 0", id);
    EXPECT_EQ(seen.Take(), (Strings{reply, state(tapi::kCallDialing)}));
    EXPECT_EQ(port.TakeWritten(), (Strings{"ATDP5551234\r"}));
    for (const std::string& chunk : k.dial) {
      port.input.push_back(chunk);
      run(0);  // one chunk a tick
    }
    run(k.waitMs);
    EXPECT_EQ(seen.Take(), k.events);
    CallInfo info;
    ASSERT_EQ(layer.GetCallInfo(placed, &info), 0u);
    EXPECT_EQ(info.rate, k.rate);
    EXPECT_EQ(info.appNameSize != 0, k.rate != 0);
    SerialDevice* channel = nullptr;
    EXPECT_EQ(layer.GetDataChannel(placed, &channel) == 0, k.rate != 0);
  }
}

TEST_F(HayesTest, AModemThatDoesNotAnswerOrAPortThatCannotOpenFailsTheRequest) {
  Place();
  Run(1900);
  EXPECT_TRUE(events.Take().empty());
  Run(200);
  EXPECT_EQ(events.Take(), (Strings{Reply(request, tapi::kErrOperationFailed)}));
  // The line stays open; the port is given back only when it closes.
  EXPECT_TRUE(line_.IsOpen());
  EXPECT_EQ(modem.Close(line), 0u);
  EXPECT_FALSE(line_.IsOpen());

  line_.opens = false;
  Place();
  Run(50);
  EXPECT_EQ(events.Take(), (Strings{Reply(request, tapi::kErrResourceUnavail)}));
}

TEST_F(HayesTest, TheDataChannelSeesNoCarrierAndTheHangUpEscapesThenSendsAth) {
  ConnectAt9600();
  SerialDevice* channel = nullptr;
  ASSERT_EQ(modem.GetDataChannel(call, &channel), 0u);
  ASSERT_TRUE(channel->IsOpen());
  ASSERT_TRUE(channel->ApplyTimeouts(LinkTimeouts{}));
  EXPECT_EQ(line_.timeouts.readTotalConstant, LinkTimeouts{}.readTotalConstant);
  // Modbus bytes pass both ways; the layer reads nothing while connected.
  const std::uint8_t frame[] = {0x00, 0x03, 0x2B, 0x2B, 0x2B};
  EXPECT_TRUE(channel->Write(frame, sizeof frame));
  line_.input.push_back(std::string("\x00\x03\x02", 3));
  Run(200);
  std::uint8_t reply[8];
  std::uint32_t got = 0;
  EXPECT_TRUE(channel->Read(reply, sizeof reply, &got));
  EXPECT_EQ(got, 3u);
  EXPECT_TRUE(events.Take().empty());

  // The far end hangs up: the modem's result arrives in the data, and a purge
  // before the next request reads it before it discards anything.
  line_.input.push_back("\r\nNO CAR");
  line_.input.push_back("RIER\r\n");
  channel->FlushAndPurge();
  EXPECT_EQ(line_.timeouts.readTotalConstant, LinkTimeouts{}.readTotalConstant);  // restored
  Run(50);
  EXPECT_EQ(events.Take(), (Strings{State(tapi::kCallDisconnected, tapi::kDisconnectNormal)}));

  // The drop of a disconnected call needs no escape.
  channel->Close();
  line_.TakeWritten();
  const std::uint32_t drop = modem.Drop(call);
  EXPECT_EQ(line_.TakeWritten(), (Strings{"ATH\r"}));
  Answer({"\r\nOK\r\n"});
  EXPECT_EQ(events.Take(), (Strings{Reply(drop), State(tapi::kCallIdle)}));
}

TEST_F(HayesTest, DroppingAConnectedCallWaitsForTheChannelAndKeepsTheGuardTimes) {
  ConnectAt9600();
  SerialDevice* channel = nullptr;
  ASSERT_EQ(modem.GetDataChannel(call, &channel), 0u);
  const std::uint32_t drop = modem.Drop(call);
  EXPECT_EQ(modem.Close(line), 0u);  // as the release does: drop, then close
  Run(500);
  EXPECT_TRUE(line_.TakeWritten().empty());  // the link still holds the channel
  channel->Close();
  const std::uint32_t closedAt = clock.now;
  Run(1000);
  EXPECT_TRUE(line_.TakeWritten().empty());
  Run(200);
  EXPECT_EQ(line_.TakeWritten(), (Strings{"+++"}));
  const std::uint32_t escapeAt = line_.writtenAt.back();
  EXPECT_GE(escapeAt - closedAt, 1100u);
  Run(1000);  // the modem answers after the guard time that follows
  EXPECT_TRUE(line_.TakeWritten().empty());
  Answer({"\r\nOK\r\n"});
  EXPECT_EQ(line_.TakeWritten(), (Strings{"ATH\r"}));
  Answer({"\r\nOK\r\n"});
  EXPECT_EQ(events.Take(), (Strings{Reply(drop), State(tapi::kCallIdle)}));
  EXPECT_FALSE(line_.IsOpen());  // the line was closed: the port is given back
}

TEST_F(HayesTest, ACarrierDropOnDcdEndsTheCallOnlyAfterTheCarrierWasSeen) {
  line_.carrier = 0;  // a port that shows no carrier at all tells nothing
  ConnectAt9600();
  SerialDevice* channel = nullptr;
  ASSERT_EQ(modem.GetDataChannel(call, &channel), 0u);
  std::uint8_t reply[8];
  std::uint32_t got = 0;
  channel->Read(reply, sizeof reply, &got);
  channel->FlushAndPurge();
  Run(500);
  EXPECT_TRUE(events.Take().empty());
  line_.carrier = 1;
  channel->Read(reply, sizeof reply, &got);
  Run(100);
  line_.carrier = 0;
  Run(100);
  EXPECT_TRUE(events.Take().empty());  // seen as the link uses the channel
  channel->FlushAndPurge();
  Run(50);
  EXPECT_EQ(events.Take(), (Strings{State(tapi::kCallDisconnected, tapi::kDisconnectNormal)}));
}

TEST_F(HayesTest, ANewCallWhileTheLastOneHangsUpDialsWhenTheHangUpIsDone) {
  ConnectAt9600();
  SerialDevice* channel = nullptr;
  ASSERT_EQ(modem.GetDataChannel(call, &channel), 0u);
  const std::uint32_t first = call;
  channel->Close();
  modem.Drop(call);
  modem.Close(line);
  Place("P777");
  ASSERT_NE(call, first);
  Run(2400);
  Answer({"\r\nOK\r\n"});  // to "+++"
  Answer({"\r\nOK\r\n"});  // to "ATH"
  EXPECT_EQ(line_.TakeWritten(), (Strings{"+++", "ATH\r", "AT\r"}));
  Strings seen = events.Take();
  ASSERT_FALSE(seen.empty());
  char idle[64];
  std::snprintf(idle, sizeof idle, "state %u %x 0", first, tapi::kCallIdle);
  EXPECT_EQ(seen.back(), idle);  // for the old call, not the new one
  Answer({"\r\nOK\r\n"});
  EXPECT_EQ(events.Take(), (Strings{Reply(request), State(tapi::kCallDialing)}));
  EXPECT_EQ(line_.TakeWritten(), (Strings{"ATDP777\r"}));
}

// The poll thread's teardown drops the call and closes the line while the
// interface thread's ticks go on.
TEST_F(HayesTest, AReleaseFromThePollThreadWhileTheTicksRunKeepsOneHangUp) {
  ConnectAt9600();
  SerialDevice* channel = nullptr;
  ASSERT_EQ(modem.GetDataChannel(call, &channel), 0u);
  std::atomic<bool> released{false};
  std::thread pollThread([&] {
    channel->Close();
    modem.Drop(call);
    modem.Close(line);
    released = true;
  });
  for (int tick = 0; tick < 200 && !released.load(); ++tick) Run(50);
  pollThread.join();
  Run(1200);
  EXPECT_EQ(line_.TakeWritten(), (Strings{"+++"}));
  Answer({"\r\nOK\r\n"});
  Answer({"\r\nOK\r\n"});
  EXPECT_EQ(line_.TakeWritten(), (Strings{"ATH\r"}));
  EXPECT_FALSE(line_.IsOpen());
}

TEST_F(HayesTest, ShutdownHangsUpBeforeTheProgramEnds) {
  ConnectAt9600();
  // The modem answers each command after a moment.
  clock.onSleep = [this] {
    if (!line_.written.empty() && line_.input.empty() && line_.written.back() != "answered") {
      line_.input.push_back("\r\nOK\r\n");
      line_.written.push_back("answered");
    }
  };
  modem.Shutdown(app);
  Strings sent;
  for (const std::string& w : line_.written) {
    if (w != "answered") sent.push_back(w);
  }
  EXPECT_EQ(sent, (Strings{"+++", "ATH\r"}));
  EXPECT_FALSE(line_.IsOpen());
}

TEST(HayesSettings, ModemsComeFromModem0ToModem8) {
  MemorySettings settings;
  settings.PutString("Modem0", "COM3");
  settings.PutString("Modem2", "");
  settings.PutString("Modem3", "COM10");
  settings.PutString("Modem8", "\\\\.\\COM12");
  settings.PutString("Modem9", "COM9");
  VirtualClock clock;
  ModemLine port(clock);
  HayesTelephony modem(port, clock);
  LoadHayesModems(settings, modem);
  EXPECT_EQ(modem.ModemCount(), 3);
  EXPECT_EQ(settings.opens, settings.closes);
}

}  // namespace
