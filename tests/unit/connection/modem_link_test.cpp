// The modem connection over a scripted telephony: start-up and the modem
// entries, the line callback's rows, the data channel, the error names and
// the shut-down.
#include "connection/modem_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/terminal_rig.h"
#include "screen/control_indices.h"

namespace {

using Log = std::vector<std::string>;

std::string ErrorName(std::uint32_t code) {
  char name[80];
  TapiErrorName(code, name, sizeof name);
  return name;
}

// Cuts off the two serial ports at the head of the list. The list must hold at least two entries,
// or the erase would run past its end; start-up adds both ports even when there are no modems.
Log ModemEntries(TerminalRig& rig) {
  Log entries = rig.controls.ListEntries(ctl::kDeviceList);
  entries.erase(entries.begin(), entries.begin() + 2);
  return entries;
}

// The high bit marks an error and the rest is the table index: 0x80000005 is entry 5 and
// 0x80000056 is entry 86, the last. 0x80000057 lies one past the end, and 0x5 and 0x7FFFFFFF lack
// the high bit, so they come out as unknown, in lower-case hex without padding. Zero means no
// error with or without the bit.
TEST(TapiErrorNames, TableEntriesUnassignedCodesAndCodesPastTheTable) {
  const struct {
    std::uint32_t code;
    const char* name;
  } cases[] = {
      {0x0, "LINEERR No Error"},
      {0x80000000u, "LINEERR No Error"},
      {0x80000001u, "LINEERR_ALLOCATED"},
      {0x80000004u, "LINEERR Unused constant, ERROR!!"},
      {0x80000005u, "LINEERR_CALLUNAVAIL"},
      {0x8000000Cu, "LINEERR_INCOMPATIBLEAPIVERSION"},
      {0x8000000Fu, "LINEERR_INUSE"},
      {0x80000030u, "LINEERR_INVALMESSAGEID"},
      {0x80000031u, "LINEERR Unused constant, ERROR!!"},
      {0x80000032u, "LINEERR_INVALPARAM"},
      {0x80000048u, "LINEERR_OPERATIONFAILED"},
      {0x8000004Bu, "LINEERR_RESOURCEUNAVAIL"},
      {0x80000056u, "LINEERR_NOMULTIPLEINSTANCE"},
      {0x80000057u, "Unknown TAPI line error code: 0x80000057"},
      {0xFFFFFFFFu, "Unknown TAPI line error code: 0xffffffff"},
      {0x5, "Unknown TAPI line error code: 0x5"},
      {0x7FFFFFFFu, "Unknown TAPI line error code: 0x7fffffff"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorName(c.code), c.name) << std::hex << c.code;
  // Every entry is a name of its own, apart from the two unassigned codes.
  for (std::uint32_t i = 1; i < 87; ++i) {
    // The loop covers indexes 1 to 86. Searching from position 0 backwards matches at the start of
    // the name alone. The gaps at 4 and 49 (0x31) have a space after LINEERR and the real names an
    // underscore, so a table shifted by one entry fails at the gaps.
    const std::string name = ErrorName(0x80000000u + i);
    EXPECT_EQ(name.rfind(i == 4 || i == 49 ? "LINEERR " : "LINEERR_", 0), 0u) << i;
  }
}

// A device that does not qualify is passed over without a message box, and having no modems at all
// still counts as a successful start-up. A scripted device left at its defaults qualifies, so a
// row shows the effect of the property it changes.
TEST(TelephonyStartUp, TheMatrixOfDevices) {
  const std::string longName(120, 'm');
  struct Case {
    const char* what;
    std::vector<ScriptedLineDevice> devices;
    Log entries;
  };
  auto named = [](std::string name) {
    ScriptedLineDevice d;
    d.name = std::move(name);
    return d;
  };
  auto with = [&](std::string name, auto change) {
    ScriptedLineDevice d = named(std::move(name));
    change(d);
    return d;
  };
  std::vector<ScriptedLineDevice> twelve;
  Log nine;
  for (int i = 0; i < 12; ++i) {
    twelve.push_back(named("Modem " + std::to_string(i)));
    // At most nine modems are listed, in the order of their line devices, so "Modem 9", "Modem 10"
    // and "Modem 11" are missing from the expected entries.
    if (i < 9) nine.push_back("Modem " + std::to_string(i));
  }
  // In the row on names, 120 letters are cut to 79, which fills 80 bytes with the closing zero.
  // "Ab\0cd" is built with its length of 5 so that the inner zero survives, and the entry ends
  // there. A name stored without a closing zero loses its last character to one: "Last byte cut"
  // becomes "Last byte cu".
  const Case cases[] = {
      {"no modems", {}, {}},
      {"twelve modems, the nine lowest listed", twelve, nine},
      {"version 1.3 only is left out",
       {with("Old", [](ScriptedLineDevice& d) { d.speaks14 = false; }), named("New")},
       {"New"}},
      {"no data-modem media mode, no dialling, no voice bearer",
       {with("A", [](ScriptedLineDevice& d) { d.mediaModes = 0x2; }),
        with("B", [](ScriptedLineDevice& d) { d.lineFeatures = 0x1; }),
        with("C", [](ScriptedLineDevice& d) { d.bearerModes = 0x2; }), named("D")},
       {"D"}},
      {"names: not ASCII, empty, none given, too long, ended early",
       {with("Юникод", [](ScriptedLineDevice& d) { d.stringFormat = 2; }), named(""),
        with("X", [](ScriptedLineDevice& d) { d.nameGiven = false; }), named(longName),
        named(std::string("Ab\0cd", 5)),
        with("Last byte cut", [](ScriptedLineDevice& d) { d.nameWithoutZero = true; })},
       {"NoName", "NoName", "NoName", std::string(79, 'm'), "Ab", "Last byte cu"}},
      {"a large record is grown and read again",
       {with("Big", [](ScriptedLineDevice& d) { d.neededSize = 9000; })},
       {"Big"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalRig rig;
    rig.telephony.devices = c.devices;
    rig.StartUp();
    EXPECT_TRUE(rig.telephonyStarted);
    EXPECT_EQ(rig.controls.ListEntries(ctl::kDeviceList).at(0), "COM1");
    EXPECT_EQ(ModemEntries(rig), c.entries);
    EXPECT_TRUE(rig.controls.MessageBoxes().empty());
  }
}

TEST(TelephonyStartUp, TheOrderOfCallsAndTheLineDeviceOfEachEntry) {
  TerminalRig rig;
  rig.telephony.AddDevices({"A"});
  rig.telephony.devices.push_back(rig.telephony.devices[0]);
  rig.telephony.devices[0].speaks14 = false;
  rig.telephony.devices[1].neededSize = 5000;
  rig.telephony.providerNeededSize = 4100;
  rig.StartUp();
  // Records are first asked for with 4096 bytes; if more is needed the call is repeated with the
  // size reported, here 4100 for the providers and 5000 for the capabilities. Versions are logged
  // in hex, sizes in decimal. A device is negotiated twice, over a wide range and then for 10004
  // alone; device 0 fails the second and gets no devcaps call.
  EXPECT_EQ(rig.telephony.TakeLog(),
            (Log{"initialize ORB", "providers 10004 4096", "providers 10004 4100",
                 "negotiate 0 10003 fff0fff", "negotiate 0 10004 10004",
                 "negotiate 1 10003 fff0fff", "negotiate 1 10004 10004", "devcaps 1 10004 4096",
                 "devcaps 1 10004 5000"}));
  // The one entry stands for line device 1.
  rig.controls.SelectListEntry(ctl::kDeviceList, 2);
  // Position 2 is the first modem entry, but device 0 was left out of the list, so the entry has
  // to carry its own line device number. A device worked out from the position would be 0 and not
  // 1.
  rig.terminal.OnDeviceListChanged();
  rig.terminal.OnButtonClicked(ctl::kOkButton);
  EXPECT_EQ(rig.telephony.TakeLog().at(0), "open 1 10004");
}

// A device takes two negotiations, so their number tells where the start-up stopped. A failure in
// the first negotiation of device B gives 2 + 1 = 3; one in the second negotiation of device A, or
// in its capabilities, gives 2. Device C is not reached in these rows.
TEST(TelephonyStartUp, AFailingStepNamesItselfAndStopsTheStartUp) {
  struct Case {
    const char* what;
    void (*script)(ScriptedTelephony&);
    const char* box;
    std::size_t devicesExamined;  // "negotiate" calls before the failure
  };
  const Case cases[] = {
      {"initialize", [](ScriptedTelephony& t) { t.initializeResult = 0x80000044u; },
       "lineInitialize failed: LINEERR_NOMEM", 0},
      {"provider list, as Wine's stub answers",
       [](ScriptedTelephony& t) {
         t.reportDeviceCount = false;
         t.providerListResult = tapi::kErrOperationFailed;
       },
       "lineGetProviderList failed: LINEERR_OPERATIONFAILED", 0},
      {"provider list too large to grow",
       [](ScriptedTelephony& t) { t.providerNeededSize = 1u << 20; },
       "lineGetProviderList failed: LINEERR_NOMEM", 0},
      {"first negotiation of the second device",
       [](ScriptedTelephony& t) { t.devices[1].firstNegotiation = tapi::kErrBadDeviceId; },
       "lineNegotiateAPIVersion error: LINEERR_BADDEVICEID", 3},
      {"second negotiation, other than an old version",
       [](ScriptedTelephony& t) { t.devices[0].secondNegotiation = 0x80000048u; },
       "lineNegotiateAPIVersion error: LINEERR_OPERATIONFAILED", 2},
      {"capabilities", [](ScriptedTelephony& t) { t.devices[0].devCapsResult = 0x8000004Bu; },
       "lineGetDevCaps error: LINEERR_RESOURCEUNAVAIL", 2},
      {"capabilities too large to grow",
       [](ScriptedTelephony& t) { t.devices[0].neededSize = 0x7FFFFFFFu; },
       "lineGetDevCaps error: LINEERR_NOMEM", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalRig rig;
    rig.telephony.AddDevices({"A", "B", "C"});
    // Runs after AddDevices because some scripts change devices[0] or devices[1], which must exist
    // by then.
    c.script(rig.telephony);
    rig.StartUp();
    EXPECT_FALSE(rig.telephonyStarted);
    char text[160];
    TapiErrorText(rig.telephonyFailure, text, sizeof text);
    EXPECT_EQ(std::string(text), c.box);
    std::size_t negotiations = 0;
    for (const std::string& call : rig.telephony.TakeLog()) {
      negotiations += call.rfind("negotiate", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(negotiations, c.devicesExamined);
    // The limit is the two ports plus device A, the one modem that can be complete before device B
    // fails. Entries added before the failure may stay in the list.
    EXPECT_LE(rig.controls.ListEntries(ctl::kDeviceList).size(), 3u);
  }
}

// Tests start with a call placed but not yet answered: line handle 30, call handle 50 and request
// id 0x11, all in hex. The calls that led there are already taken out of the log.
struct ModemCallTest : ::testing::Test {
  void SetUp() override {
    rig.telephony.AddDevices({"Modem A"});
    rig.telephony.dataChannel = &rig.modemChannel;
    rig.StartUp();
    PlaceCall();
  }
  // As the operator does it; a link still open is closed first.
  void PlaceCall() {
    // With a link up this click closes it and leaves the selection hidden, so a second click is
    // needed to show it. While an attempt is pending the panel is visible already, and "Ok" itself
    // releases that attempt.
    if (Connected()) rig.terminal.OnButtonClicked(ctl::kConnectButton);
    if (!rig.controls.Visible(ctl::kFirstDevicePanel)) {
      rig.terminal.OnButtonClicked(ctl::kConnectButton);
    }
    rig.controls.SelectListEntry(ctl::kDeviceList, 2);
    rig.terminal.OnDeviceListChanged();
    rig.controls.Erase(ctl::kNumberField);
    rig.controls.Type(ctl::kNumberField, "5551234");
    rig.terminal.OnButtonClicked(ctl::kOkButton);
    rig.telephony.TakeLog();
  }
  void Reply(std::uint32_t request, std::uint32_t result) {
    rig.telephony.Send(LineEvent{0, tapi::kLineReply, request, result, 0});
  }
  void Connect() {
    rig.telephony.SendCallState(tapi::kCallConnected);
    ASSERT_TRUE(rig.signals.connect.IsSet());
  }
  bool Connected() { return rig.signals.connect.IsSet(); }
  TerminalRig rig;
};

TEST_F(ModemCallTest, ProgressRowsSetTheirStatusTexts) {
  const struct {
    std::uint32_t state;
    const char* status;
  } cases[] = {
      {tapi::kCallDialing, "Набор... 5551234"},
      {tapi::kCallBusy, "Занято."},
      {tapi::kCallDialTone, "unchanged"},
      {tapi::kCallProceeding, "unchanged"},
      {tapi::kCallRingBack, "unchanged"},
      {tapi::kCallOffering, "unchanged"},
      {0x8000, "unchanged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // Set anew for each row, so that "unchanged" at the end proves that the handler wrote nothing.
    rig.controls.SetStatusText("unchanged");
    rig.telephony.SendCallState(c.state);
    EXPECT_EQ(rig.controls.StatusText(), c.status);
    EXPECT_FALSE(Connected());
    EXPECT_TRUE(rig.controls.Visible(ctl::kFirstDevicePanel));
  }
  // Other messages do nothing.
  rig.telephony.Send(LineEvent{0x50, 3, tapi::kCallBusy, 0, 0});
  // The event just sent had the held call's handle and the busy value but another message number,
  // so the message has to be checked before the state.
  EXPECT_EQ(rig.controls.StatusText(), "unchanged");
  EXPECT_TRUE(rig.telephony.TakeLog().empty());
}

TEST_F(ModemCallTest, RepliesOfTheLineShowReadyOrUnavailableAndStaleOnesNothing) {
  // 0x11 is the id of the call request. Its first reply uses it up; after that the same id is as
  // unknown as 0x99.
  Reply(0x11, 0);
  EXPECT_EQ(rig.controls.StatusText(), "Линия в состоянии готовности.");
  rig.controls.SetStatusText("");
  Reply(0x11, 0);  // answered already
  Reply(0x99, 0);  // never asked for
  EXPECT_EQ(rig.controls.StatusText(), "");

  // A new attempt whose call fails later: unavailable, the line stays open.
  rig.terminal.OnButtonClicked(ctl::kOkButton);
  // With an attempt pending, "Ok" gives up the old call and then its line before it opens and
  // dials anew. The fake hands out the same handles and request id again.
  EXPECT_EQ(rig.telephony.TakeLog(), (Log{"drop 50", "close 30", "open 0 10004",
                                          "makecall 30 P5551234 9600-9600 media 10"}));
  Reply(0x21, 0);  // the drop of the closed line's call
  EXPECT_EQ(rig.controls.StatusText(), "");
  Reply(0x11, tapi::kErrOperationFailed);
  EXPECT_EQ(rig.controls.StatusText(), "Линия недоступна.");
  EXPECT_TRUE(rig.controls.Visible(ctl::kFirstDevicePanel));
  EXPECT_TRUE(rig.terminal.Modem().lineHeld);
  EXPECT_FALSE(rig.terminal.Modem().callHeld);
}

TEST_F(ModemCallTest, DisconnectRowsByModeAndLinkState) {
  const struct {
    bool connectedFirst;
    std::uint32_t mode;
    const char* status;
  } cases[] = {
      {false, tapi::kDisconnectNormal, "Отключение."},
      {true, tapi::kDisconnectNormal, "Отключение."},
      {false, tapi::kDisconnectBusy, "Сигнал занято."},
      {true, tapi::kDisconnectBusy, "Разрыв соединения."},
      {false, tapi::kDisconnectNoAnswer, "unchanged"},
      {true, tapi::kDisconnectUnknown, "unchanged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    PlaceCall();
    if (c.connectedFirst) Connect();
    rig.controls.SetStatusText("unchanged");
    rig.telephony.TakeLog();
    // Busy is read by the state of the link: before a connection the number is engaged, after one
    // the link has broken. Normal reads the same in both states, and the other modes leave the
    // text alone. The panels and the connect signal are reset in all six rows.
    rig.telephony.SendCallState(tapi::kCallDisconnected, c.mode);
    EXPECT_EQ(rig.controls.StatusText(), c.status);
    EXPECT_FALSE(Connected());
    EXPECT_FALSE(rig.controls.Visible(ctl::kFirstDevicePanel));
    EXPECT_EQ(rig.controls.Text(ctl::kConnectButton), "Установить соединение");
    // Neither dropped nor deallocated; the channel stays until the next release.
    EXPECT_TRUE(rig.telephony.TakeLog().empty());
    // The signal is down but a connected call still holds its channel, so the two differ until the
    // release. Cancel then drops the call, closes the line and gives up the channel.
    EXPECT_EQ(rig.link.IsHeld(), c.connectedFirst);
    rig.terminal.OnButtonClicked(ctl::kCancelButton);
    EXPECT_EQ(rig.telephony.TakeLog(), (Log{"drop 50", "close 30"}));
    EXPECT_FALSE(rig.link.IsHeld());
  }
}

// The program's own modem layer adds three notices to the call's events.
TEST_F(ModemCallTest, TheModemLayersNoticesShowTheirTexts) {
  auto notice = [&](std::uint32_t which, std::uint32_t device) {
    rig.telephony.Send(LineEvent{device, kLineLayerNotice, which, 0, 0});
  };
  notice(kNoticeNoAnswer, 0x77);  // of a call not held: nothing
  EXPECT_EQ(rig.controls.StatusText(), "");
  notice(kNoticeNoAnswer, rig.telephony.placedCall);
  // A disconnect in this mode resets the panels but writes no status, so the text of the notice
  // stays.
  rig.telephony.SendCallState(tapi::kCallDisconnected, tapi::kDisconnectNoAnswer);
  EXPECT_EQ(rig.controls.StatusText(), "Нет ответа.");
  EXPECT_FALSE(rig.controls.Visible(ctl::kFirstDevicePanel));

  PlaceCall();
  rig.telephony.refusedCommand = "ATE0V1&K3";
  // The failed reply makes the call unavailable first, and the notice then replaces that text. The
  // event carries no string; the refused command comes from the telephony object.
  Reply(0x11, tapi::kErrOperationFailed);
  notice(kNoticeCommandRefused, 0);
  EXPECT_EQ(rig.controls.StatusText(), "Модем не принял команду ATE0V1&K3");
  // The attempt ends as an unavailable line does: the panel stays for a new "Ok".
  EXPECT_TRUE(rig.controls.Visible(ctl::kFirstDevicePanel));
  EXPECT_TRUE(rig.terminal.Modem().lineHeld);
  EXPECT_FALSE(rig.terminal.Modem().callHeld);

  // An unconfirmed hang-up of a call the program has given up already.
  rig.terminal.OnButtonClicked(ctl::kCancelButton);
  rig.controls.SetStatusText("");
  // Accepted although the call is no longer held, unlike the no-answer notice, since a hang-up may
  // be reported after the program has let go of the call.
  notice(kNoticeHangUpUnconfirmed, rig.telephony.placedCall);
  EXPECT_EQ(rig.controls.StatusText(), "Отключение.");
}

TEST_F(ModemCallTest, IdleDeallocatesClosesTheLineAndEndsTheCall) {
  // An idle call is over, so it is deallocated and not dropped, and that happens before its line
  // is closed. Neither is held afterwards, which is why the second idle and the Cancel below make
  // no telephony calls.
  rig.telephony.SendCallState(tapi::kCallIdle);
  EXPECT_EQ(rig.telephony.TakeLog(), (Log{"deallocate 50", "close 30"}));
  EXPECT_EQ(rig.controls.StatusText(), "Звонок завершён.");
  // Nothing held any more: a second idle and the release change nothing.
  rig.controls.SetStatusText("");
  rig.telephony.SendCallState(tapi::kCallIdle);
  rig.terminal.OnButtonClicked(ctl::kCancelButton);
  EXPECT_TRUE(rig.telephony.TakeLog().empty());
  EXPECT_EQ(rig.controls.StatusText(), "");
}

TEST_F(ModemCallTest, EventsOfACallNoLongerHeldChangeNothing) {
  rig.terminal.OnButtonClicked(ctl::kCancelButton);
  rig.telephony.TakeLog();
  rig.controls.ClearLog();
  for (std::uint32_t state : {tapi::kCallDialing, tapi::kCallBusy, tapi::kCallConnected,
                              tapi::kCallDisconnected, tapi::kCallIdle}) {
    rig.telephony.SendCallState(state, tapi::kDisconnectNormal);
  }
  // Another call's handle while one is held.
  PlaceCall();
  rig.controls.ClearLog();
  // The held call is 0x50. Without a check of the handle, the idle event for 0x51 would deallocate
  // the pending call and close its line.
  rig.telephony.Send(LineEvent{0x51, tapi::kLineCallState, tapi::kCallConnected, 0, 0});
  rig.telephony.Send(LineEvent{0x51, tapi::kLineCallState, tapi::kCallIdle, 0, 0});
  EXPECT_TRUE(rig.controls.Log().empty());
  EXPECT_TRUE(rig.telephony.TakeLog().empty());
  EXPECT_FALSE(Connected());
}

TEST_F(ModemCallTest, ConnectedTakesTheDataChannelWithTheRateAndTheLinkTimeouts) {
  rig.controls.ClearLog();
  // Two failed tries are tolerated and the third gets the channel, hence three getid entries
  // before the single callinfo.
  rig.telephony.dataChannelFailures = 2;
  Connect();
  EXPECT_EQ(rig.telephony.TakeLog(), (Log{"getid 50", "getid 50", "getid 50", "callinfo 50"}));
  EXPECT_EQ(rig.controls.StatusText(), "Соединение установлено... на скорости 9600 бод");
  EXPECT_TRUE(rig.link.IsHeld());
  // While the call is up the link works on the modem's channel instead of its own port. The
  // release below makes Device() the serial port again, so a reference to it should not be kept
  // across a release.
  EXPECT_EQ(&rig.link.Device(), &rig.modemChannel);
  EXPECT_EQ(rig.modemChannel.appliedTimeouts.readInterval, LinkTimeouts{}.readInterval);
  EXPECT_EQ(rig.modemChannel.appliedTimeouts.writeTotalConstant, LinkTimeouts{}.writeTotalConstant);
  EXPECT_FALSE(rig.controls.Visible(ctl::kFirstDevicePanel));
  EXPECT_FALSE(rig.controls.Visible(ctl::kParametersButton));
  EXPECT_EQ(rig.controls.Text(ctl::kConnectButton), "Разорвать соединение");
  EXPECT_EQ(rig.serial.opens, 0);  // the link's own port stays closed

  // "Разорвать соединение": the channel closes, the call drops, the line closes.
  rig.terminal.OnButtonClicked(ctl::kConnectButton);
  EXPECT_EQ(rig.telephony.TakeLog(), (Log{"drop 50", "close 30"}));
  EXPECT_EQ(rig.modemChannel.closes, 1);
  EXPECT_FALSE(Connected());
  EXPECT_EQ(&rig.link.Device(), &rig.serial);
}

TEST_F(ModemCallTest, TheRateIsShownOnlyWhenTheCallInfoCarriesTheApplication) {
  const struct {
    std::uint32_t result;
    CallInfo info;
    const char* status;
  } cases[] = {
      {0, {14400, 4}, "Соединение установлено... на скорости 14400 бод"},
      {0, {9600, 0}, "Соединение установлено..."},
      {tapi::kErrOperationFailed, {9600, 4}, "Соединение установлено..."},
  };
  // The second member of the info decides: with 4 the rate is shown, with 0 it is not, whatever
  // the rate. In the last row the info is filled in but the result is an error, so it must not be
  // used. From the second row on, PlaceCall first closes the link of the row before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    PlaceCall();
    rig.telephony.callInfoResult = c.result;
    rig.telephony.callInfo = c.info;
    Connect();
    EXPECT_EQ(rig.controls.StatusText(), c.status);
  }
}

TEST_F(ModemCallTest, AChannelThatCannotBeHadOrSetUpEndsTheCall) {
  const struct {
    const char* what;
    int getIdFailures;
    bool timeoutsSucceed;
    const char* status;
  } cases[] = {{"lineGetID keeps failing", kDataChannelTries, true, "Набор... 5551234"},
               {"time-outs refused", 0, false, "Соединение установлено... на скорости 9600 бод"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceCall();
    rig.telephony.dataChannelFailures = c.getIdFailures;
    rig.modemChannel.timeoutsSucceed = c.timeoutsSucceed;
    // Gives the status a known text. In the first row it is still there at the end, so the failure
    // itself writes none. In the second the success text was written before the time-outs were
    // refused, and it stays although the link is gone.
    rig.telephony.SendCallState(tapi::kCallDialing);
    rig.telephony.SendCallState(tapi::kCallConnected);
    EXPECT_FALSE(Connected());
    EXPECT_FALSE(rig.link.IsHeld());
    EXPECT_FALSE(rig.modemChannel.IsOpen());
    const Log log = rig.telephony.TakeLog();
    ASSERT_GE(log.size(), 2u);
    // The last two entries are compared because those before them differ between the rows, with
    // failed getid calls in one and a callinfo in the other. The size check keeps end() - 2 inside
    // the log.
    EXPECT_EQ((Log{log.end() - 2, log.end()}), (Log{"drop 50", "close 30"}));
    EXPECT_EQ(rig.controls.StatusText(), c.status);
    EXPECT_FALSE(rig.controls.Visible(ctl::kFirstDevicePanel));  // the no-link panels
  }
}

TEST_F(ModemCallTest, ALineThatCannotBeOpenedShowsTheBoxAndClosesTheWindow) {
  // The call from SetUp is still pending, so "Ok" releases it and opens the line a second time;
  // that open is the one refused.
  rig.telephony.openResult = tapi::kErrInUse;
  rig.controls.ClearLog();
  rig.terminal.OnButtonClicked(ctl::kOkButton);
  const Log log = rig.controls.Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ((Log{log.end() - 2, log.end()}),
            (Log{"box TAPI ERROR|lineOpen error: LINEERR_INUSE", "close-window"}));
  EXPECT_EQ(rig.controls.MessageBoxes().back().kind, MessageBoxKind::Error);
}

TEST_F(ModemCallTest, TheEndOfTheProgramDropsClosesAndShutsDownOnce) {
  Connect();
  rig.telephony.TakeLog();
  rig.terminal.CloseLinkAtEnd();
  rig.terminal.ShutdownTelephonyAtEnd();
  rig.terminal.ShutdownTelephonyAtEnd();
  // The call and the line are given up while the telephony still runs, and the shutdown comes
  // last. The second shutdown adds no entry, so the end of the program may call it twice.
  EXPECT_EQ(rig.telephony.TakeLog(), (Log{"drop 50", "close 30", "shutdown 7"}));
  EXPECT_FALSE(rig.link.IsHeld());
}

}  // namespace
