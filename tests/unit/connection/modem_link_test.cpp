// The modem connection over a scripted dialler: the modem entries at start,
// the call's events as status texts and lifecycle steps, the data channel,
// the release and the end of the program.
#include "connection/modem_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/terminal_rig.h"
#include "screen/control_indices.h"

namespace {

using Log = std::vector<std::string>;

// Cuts off the two serial ports at the head of the list. The list must hold at least two entries,
// or the erase would run past its end; start-up adds both ports even when there are no modems.
Log ModemEntries(TerminalRig& rig) {
  Log entries = rig.controls.ListEntries(ctl::kDeviceList);
  entries.erase(entries.begin(), entries.begin() + 2);
  return entries;
}

TEST(ModemStartUp, TheDiallersModemsFollowTheSerialPortsAtMostNineEachFittingAnEntry) {
  const std::string longName(120, 'm');
  Log twelve;
  Log nine;
  for (int i = 0; i < 12; ++i) {
    twelve.push_back("Modem " + std::to_string(i));
    if (i < 9) nine.push_back("Modem " + std::to_string(i));
  }
  const struct {
    const char* what;
    Log modems;
    Log entries;
  } cases[] = {
      {"no modems", {}, {}},
      {"twelve modems, the first nine listed", twelve, nine},
      {"a long name is cut to an entry", {longName}, {std::string(79, 'm')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalRig rig;
    rig.dialler.modems = c.modems;
    rig.StartUp();
    EXPECT_TRUE(rig.telephonyStarted);
    EXPECT_EQ(rig.controls.ListEntries(ctl::kDeviceList).at(0), "COM1");
    EXPECT_EQ(ModemEntries(rig), c.entries);
    EXPECT_TRUE(rig.controls.MessageBoxes().empty());
  }
}

TEST(ModemStartUp, AFailedStartListsNothingAndHandsTheFailureOn) {
  TerminalRig rig;
  rig.dialler.modems = {"A"};
  rig.dialler.failureText = "lineGetProviderList failed: LINEERR_OPERATIONFAILED";
  rig.StartUp();
  EXPECT_FALSE(rig.telephonyStarted);
  EXPECT_EQ(std::string(rig.telephonyFailure.title), "TAPI ERROR");
  EXPECT_EQ(std::string(rig.telephonyFailure.text), rig.dialler.failureText);
  EXPECT_TRUE(ModemEntries(rig).empty());
  // The end of the program still stops the dialler it started.
  rig.dialler.TakeLog();
  rig.terminal.ShutdownTelephonyAtEnd();
  EXPECT_EQ(rig.dialler.TakeLog(), (Log{"stop"}));
}

struct ModemCallTest : ::testing::Test {
  void SetUp() override {
    rig.dialler.modems = {"Modem A"};
    rig.dialler.dataChannel = &rig.modemChannel;
    rig.StartUp();
    PlaceCall();
  }
  // As the operator does it; a link still open is closed first.
  void PlaceCall(const char* number = "5551234") {
    if (Connected()) rig.terminal.OnButtonClicked(ctl::kConnectButton);
    if (!rig.controls.Visible(ctl::kFirstDevicePanel)) {
      rig.terminal.OnButtonClicked(ctl::kConnectButton);
    }
    rig.controls.SelectListEntry(ctl::kDeviceList, 2);
    rig.terminal.OnDeviceListChanged();
    rig.controls.Erase(ctl::kNumberField);
    rig.controls.Type(ctl::kNumberField, number);
    rig.terminal.OnButtonClicked(ctl::kOkButton);
    rig.dialler.TakeLog();
  }
  void Connect() {
    rig.dialler.SendConnected();
    ASSERT_TRUE(rig.signals.connect.IsSet());
  }
  bool Connected() { return rig.signals.connect.IsSet(); }
  TerminalRig rig;
};

TEST_F(ModemCallTest, ProgressEventsSetTheirStatusTexts) {
  const struct {
    CallEventKind kind;
    const char* status;
  } cases[] = {
      {CallEventKind::Dialling, "Набор... 5551234"},
      {CallEventKind::Busy, "Занято."},
      {CallEventKind::NoAnswer, "Нет ответа."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    rig.controls.SetStatusText("unchanged");
    rig.dialler.Send(c.kind);
    EXPECT_EQ(rig.controls.StatusText(), c.status);
    EXPECT_FALSE(Connected());
    EXPECT_TRUE(rig.controls.Visible(ctl::kFirstDevicePanel));
  }
  // The number shown is the number dialled, whatever the field holds since.
  rig.controls.Erase(ctl::kNumberField);
  rig.controls.Type(ctl::kNumberField, "999");
  rig.dialler.Send(CallEventKind::Dialling);
  EXPECT_EQ(rig.controls.StatusText(), "Набор... 5551234");
  EXPECT_TRUE(rig.dialler.TakeLog().empty());
}

TEST_F(ModemCallTest, ThePlacementShowsReadyOrUnavailableOnceAndOtherCallsSayNothing) {
  rig.dialler.Send(CallEventKind::Placed);
  EXPECT_EQ(rig.controls.StatusText(), "Линия в состоянии готовности.");
  rig.controls.SetStatusText("");
  rig.dialler.Send(CallEventKind::Placed);  // told already
  CallEvent other = rig.dialler.Event(CallEventKind::Placed);
  other.call += 5;
  rig.dialler.Send(other);
  EXPECT_EQ(rig.controls.StatusText(), "");

  // A new attempt whose call is not placed after all: unavailable, and the
  // modem stays held until the next release.
  rig.terminal.OnButtonClicked(ctl::kOkButton);
  EXPECT_EQ(rig.dialler.TakeLog(), (Log{"hangup 1", "dial 0 pulse 5551234"}));
  rig.dialler.Send(CallEventKind::NotPlaced);
  EXPECT_EQ(rig.controls.StatusText(), "Линия недоступна.");
  EXPECT_TRUE(rig.controls.Visible(ctl::kFirstDevicePanel));
  rig.controls.SetStatusText("");
  rig.dialler.Send(CallEventKind::Dialling);  // a call not placed says nothing more
  EXPECT_EQ(rig.controls.StatusText(), "");
  rig.terminal.OnButtonClicked(ctl::kCancelButton);
  EXPECT_EQ(rig.dialler.TakeLog(), (Log{"hangup 2"}));
}

TEST_F(ModemCallTest, DropsByCauseAndLinkState) {
  const struct {
    bool connectedFirst;
    CallDropCause cause;
    const char* status;
  } cases[] = {
      {false, CallDropCause::FarEndHungUp, "Отключение."},
      {true, CallDropCause::FarEndHungUp, "Отключение."},
      {false, CallDropCause::Busy, "Сигнал занято."},
      {true, CallDropCause::Busy, "Разрыв соединения."},
      {false, CallDropCause::NoAnswer, "unchanged"},
      {false, CallDropCause::NoDialTone, "unchanged"},
      {false, CallDropCause::Unavailable, "unchanged"},
      {true, CallDropCause::Other, "unchanged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    PlaceCall();
    if (c.connectedFirst) Connect();
    rig.controls.SetStatusText("unchanged");
    rig.dialler.TakeLog();
    rig.dialler.Send(CallEventKind::Dropped, c.cause);
    EXPECT_EQ(rig.controls.StatusText(), c.status);
    EXPECT_FALSE(Connected());
    EXPECT_FALSE(rig.controls.Visible(ctl::kFirstDevicePanel));
    EXPECT_EQ(rig.controls.Text(ctl::kConnectButton), "Установить соединение");
    // Not hung up; the channel stays until the next release.
    EXPECT_TRUE(rig.dialler.TakeLog().empty());
    EXPECT_EQ(rig.link.IsHeld(), c.connectedFirst);
    rig.terminal.OnButtonClicked(ctl::kCancelButton);
    EXPECT_EQ(rig.dialler.TakeLog().size(), 1u);  // the hang-up
    EXPECT_FALSE(rig.link.IsHeld());
  }
}

TEST_F(ModemCallTest, ARefusedCommandNamesItselfWhileTheModemIsHeld) {
  CallEvent refused = rig.dialler.Event(CallEventKind::CommandRefused);
  std::snprintf(refused.command, sizeof refused.command, "%s", "ATE0V1&K3");
  rig.dialler.Send(CallEventKind::NotPlaced);
  rig.dialler.Send(refused);
  EXPECT_EQ(rig.controls.StatusText(), "Модем не принял команду ATE0V1&K3");
  // The attempt ends as an unavailable line does: the panel stays for a new "Ok".
  EXPECT_TRUE(rig.controls.Visible(ctl::kFirstDevicePanel));
  rig.terminal.OnButtonClicked(ctl::kCancelButton);
  rig.controls.SetStatusText("");
  rig.dialler.Send(refused);  // of a modem given back
  EXPECT_EQ(rig.controls.StatusText(), "");
}

// A hang-up that nothing confirmed says "Отключение." for the call the
// operator gave up, but never over a link opened since.
TEST_F(ModemCallTest, AnUnconfirmedHangUpSpeaksOnlyUntilTheNextAttempt) {
  Connect();
  CallEvent unconfirmed = rig.dialler.Event(CallEventKind::Ended);
  unconfirmed.hangUpConfirmed = false;
  rig.terminal.OnButtonClicked(ctl::kConnectButton);  // "Разорвать соединение"
  rig.dialler.Send(unconfirmed);
  EXPECT_EQ(rig.controls.StatusText(), "Отключение.");

  PlaceCall();
  Connect();
  unconfirmed = rig.dialler.Event(CallEventKind::Ended);
  unconfirmed.hangUpConfirmed = false;
  rig.terminal.OnButtonClicked(ctl::kConnectButton);
  // COM1 opened while the modem's hang-up still runs.
  rig.terminal.OnButtonClicked(ctl::kConnectButton);
  rig.controls.SelectListEntry(ctl::kDeviceList, 0);
  rig.terminal.OnDeviceListChanged();
  rig.terminal.OnButtonClicked(ctl::kOkButton);
  ASSERT_EQ(rig.controls.StatusText(), "Соединение установлено...");
  rig.dialler.Send(unconfirmed);
  EXPECT_EQ(rig.controls.StatusText(), "Соединение установлено...");
  EXPECT_TRUE(Connected());
}

TEST_F(ModemCallTest, TheEndOfACallHeldFreesItAndSaysSo) {
  rig.dialler.Send(CallEventKind::Ended);
  EXPECT_EQ(rig.controls.StatusText(), "Звонок завершён.");
  // Nothing held any more: a second end and the release change nothing.
  rig.controls.SetStatusText("");
  rig.dialler.Send(CallEventKind::Ended);
  rig.terminal.OnButtonClicked(ctl::kCancelButton);
  EXPECT_TRUE(rig.dialler.TakeLog().empty());
  EXPECT_EQ(rig.controls.StatusText(), "");
}

TEST_F(ModemCallTest, EventsOfACallNoLongerHeldChangeNothing) {
  rig.terminal.OnButtonClicked(ctl::kCancelButton);
  rig.dialler.TakeLog();
  rig.controls.ClearLog();
  for (CallEventKind kind :
       {CallEventKind::Placed, CallEventKind::Dialling, CallEventKind::Busy,
        CallEventKind::NoAnswer, CallEventKind::Dropped, CallEventKind::Ended}) {
    rig.dialler.Send(kind, CallDropCause::FarEndHungUp);
  }
  rig.dialler.SendConnected();
  EXPECT_FALSE(rig.modemChannel.IsOpen()) << "a channel of a call given up goes back";
  // Another call's events while one is held.
  PlaceCall();
  rig.controls.ClearLog();
  CallEvent other = rig.dialler.Event(CallEventKind::Connected);
  other.call += 1;
  rig.dialler.Send(other);
  other.kind = CallEventKind::Ended;
  rig.dialler.Send(other);
  EXPECT_TRUE(rig.controls.Log().empty());
  EXPECT_TRUE(rig.dialler.TakeLog().empty());
  EXPECT_FALSE(Connected());
}

TEST_F(ModemCallTest, ConnectedTakesTheDataChannelWithTheRateAndTheLinkTimeouts) {
  rig.controls.ClearLog();
  Connect();
  EXPECT_EQ(rig.controls.StatusText(), "Соединение установлено... на скорости 9600 бод");
  EXPECT_TRUE(rig.link.IsHeld());
  EXPECT_EQ(&rig.link.Device(), &rig.modemChannel);
  EXPECT_EQ(rig.modemChannel.appliedTimeouts.readInterval, LinkTimeouts{}.readInterval);
  EXPECT_EQ(rig.modemChannel.appliedTimeouts.writeTotalConstant, LinkTimeouts{}.writeTotalConstant);
  EXPECT_FALSE(rig.controls.Visible(ctl::kFirstDevicePanel));
  EXPECT_FALSE(rig.controls.Visible(ctl::kParametersButton));
  EXPECT_EQ(rig.controls.Text(ctl::kConnectButton), "Разорвать соединение");
  EXPECT_EQ(rig.serial.opens, 0);  // the link's own port stays closed
  // What the journal reads of the call.
  const ModemCallFacts& facts = rig.terminal.Modem().facts;
  EXPECT_EQ(std::string(facts.modem), "Modem A");
  EXPECT_EQ(std::string(facts.number), "5551234");
  EXPECT_TRUE(facts.rateKnown);
  EXPECT_EQ(facts.rate, 9600u);

  // "Разорвать соединение": the channel closes and the call is hung up.
  rig.terminal.OnButtonClicked(ctl::kConnectButton);
  EXPECT_EQ(rig.dialler.TakeLog(), (Log{"hangup 1"}));
  EXPECT_EQ(rig.modemChannel.closes, 1);
  EXPECT_FALSE(Connected());
  EXPECT_EQ(&rig.link.Device(), &rig.serial);
}

TEST_F(ModemCallTest, TheRateIsShownOnlyWhenTheDiallerKnowsIt) {
  const struct {
    bool known;
    std::uint32_t rate;
    const char* status;
  } cases[] = {
      {true, 14400, "Соединение установлено... на скорости 14400 бод"},
      {false, 9600, "Соединение установлено..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    PlaceCall();
    rig.dialler.SendConnected(c.known, c.rate);
    EXPECT_EQ(rig.controls.StatusText(), c.status);
  }
}

TEST_F(ModemCallTest, AChannelThatCannotBeHadOrSetUpEndsTheCall) {
  const struct {
    const char* what;
    bool channelGiven;
    bool timeoutsSucceed;
    const char* status;
  } cases[] = {
      {"no channel came", false, true, "Набор... 5551234"},
      {"time-outs refused", true, false, "Соединение установлено... на скорости 9600 бод"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceCall();
    rig.dialler.dataChannel = c.channelGiven ? &rig.modemChannel : nullptr;
    rig.modemChannel.timeoutsSucceed = c.timeoutsSucceed;
    rig.dialler.Send(CallEventKind::Dialling);
    rig.dialler.SendConnected();
    EXPECT_FALSE(Connected());
    EXPECT_FALSE(rig.link.IsHeld());
    EXPECT_FALSE(rig.modemChannel.IsOpen());
    EXPECT_EQ(rig.dialler.TakeLog().size(), 1u);  // the hang-up
    EXPECT_EQ(rig.controls.StatusText(), c.status);
    EXPECT_FALSE(rig.controls.Visible(ctl::kFirstDevicePanel));  // the no-link panels
  }
}

TEST_F(ModemCallTest, AModemThatCannotBeHadShowsTheDiallersBoxAndClosesTheWindow) {
  rig.dialler.dialFailure = "lineOpen error: LINEERR_INUSE";
  rig.controls.ClearLog();
  rig.terminal.OnButtonClicked(ctl::kOkButton);
  const Log log = rig.controls.Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ((Log{log.end() - 2, log.end()}),
            (Log{"box TAPI ERROR|lineOpen error: LINEERR_INUSE", "close-window"}));
  EXPECT_EQ(rig.controls.MessageBoxes().back().kind, MessageBoxKind::Error);
}

TEST_F(ModemCallTest, TheEndOfTheProgramHangsUpAndStopsOnce) {
  Connect();
  rig.dialler.TakeLog();
  rig.terminal.CloseLinkAtEnd();
  rig.terminal.ShutdownTelephonyAtEnd();
  rig.terminal.ShutdownTelephonyAtEnd();
  EXPECT_EQ(rig.dialler.TakeLog(), (Log{"hangup 1", "stop"}));
  EXPECT_FALSE(rig.link.IsHeld());
}

}  // namespace
