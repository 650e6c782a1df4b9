/*
 * Drives a terminal through the life of a connection against fake controls, serial port and
 * dialler: opening a link, starting a device session on it, ending the session, and tearing the
 * link down by button, failure or program end. The link and the session have separate signals, so
 * a session can end while its link stays open. Tests clear the control log, act, and compare the
 * exact order of screen calls as well as the signals, the held link and the queued requests.
 * Operator actions run on the test's thread, and answers and failures on a second thread that is
 * joined before anything is checked.
 */
#include "connection/lifecycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fakes/terminal_rig.h"
#include "screen/control_indices.h"
#include "screen/control_table.h"

namespace {

using Log = std::vector<std::string>;

// Screen calls of a full reset, in order; the numbers are control indices, with ranges given as
// first..last. Nothing here writes text 0, so an address label ending in "-> N/A" keeps that text
// through a reset even though its state returns to AtRest. The status bar is not touched either:
// callers that want it cleared do so themselves.
const Log kDisconnectedResetLog = {
    "text 77 Установить соединение",
    "enable 35..64 off",
    "enable 74..76 off",
    "show 46..46 on",
    "show 47..47 on",
    "show 48..48 on",
    "show 49..49 on",
    "show 66..66 on",
    "show 67..67 on",
    "show 72..72 on",
    "show 73..73 on",
    "show 74..74 off",
    "show 58..64 on",
    "show 75..77 on",
    "show 37..43 on",
    "show 78..141 off",
    "pushed 75 off",
    "pushed 77 off",
    "focus 77",
    "text 50 1",
    "text 51 2",
    "text 52 3",
    "text 53 4",
    "text 54 5",
    "text 55 6",
    "text 56 7",
    "text 57 8",
    "repaint 0..0",
    "repaint 50..57",
    "repaint 66..67",
    "repaint",
};

// Only 76 is enabled here; 74 and 75 stay disabled until a session opens.
const Log kConnectedSetupLog = {"show 117..129 off", "text 77 Разорвать соединение", "pushed 77 on",
                                "enable 76..76 on", "repaint"};

Log Joined(std::initializer_list<Log> parts) {
  Log all;
  for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The modem is put in place before StartUp, and what the dialler logged until then is dropped, so
// a test sees only its own dialling. The address "01" set here is the one that appears in the
// labels and the saved settings below.
struct LifecycleTest : ::testing::Test {
  void SetUp() override {
    rig.dialler.modems = {"Modem A"};
    rig.StartUp();
    rig.dialler.TakeLog();
    rig.terminal.Address().Set("01");
  }
  // The handler is called directly, without a window that would hold back clicks on hidden or
  // disabled buttons, so that is checked here. A failed ASSERT leaves only this function; the
  // calling test goes on.
  void Click(int control) {
    ASSERT_TRUE(rig.controls.Visible(control) && rig.controls.Enabled(control)) << control;
    rig.terminal.OnButtonClicked(control);
  }
  // Setting the selection in the fake does not notify the terminal, so the change handler is
  // called after it, as a real click in the list would cause.
  void Select(int position) {
    rig.controls.SelectListEntry(ctl::kDeviceList, position);
    rig.terminal.OnDeviceListChanged();
  }
  // Connect button, COM1, "Ok".
  void OpenDirectLinkOnCom1() {
    Click(ctl::kConnectButton);
    Select(0);
    Click(ctl::kOkButton);
  }
  // On a thread of its own, like the poll thread.
  template <typename Action>
  void OnPollThread(Action action) {
    // Joined before returning, so the action is complete and its effects can be checked without a
    // race.
    std::thread poll(action);
    poll.join();
  }
  // The answer carries no data; that it arrived is enough to open the session, provided the link
  // is still open.
  void AnswerRemoteConnect() {
    OnPollThread([this] { rig.HandReply(RequestKind::RemoteConnect, nullptr, 0); });
  }
  bool Connected() { return rig.signals.connect.IsSet(); }
  bool InSession() { return rig.signals.remConn.IsSet(); }

  TerminalRig rig;
};

TEST_F(LifecycleTest, StartUpLeavesOnlyTheConnectButtonReady) {
  EXPECT_EQ(rig.controls.Text(ctl::kConnectButton), "Установить соединение");
  EXPECT_EQ(rig.controls.Focus(), ctl::kConnectButton);
  for (int i = 0; i < kControlCount; ++i) {
    SCOPED_TRACE(i);
    const bool disabled = (i >= 35 && i <= 64) || (i >= 74 && i <= 76);
    // Hidden and disabled are independent: 78 and above are hidden but enabled, 74 is both, and 35
    // is visible but disabled.
    const bool hidden = i == 74 || i >= 78;
    EXPECT_EQ(rig.controls.Enabled(i), !disabled);
    EXPECT_EQ(rig.controls.Visible(i), !hidden);
  }
  for (int k = 0; k < 8; ++k) EXPECT_EQ(rig.controls.Text(50 + k), std::to_string(k + 1));
  const struct {
    int control;
    const char* text;
  } placeholders[] = {{22, "##.##"},  {23, "##.##"},
                      {24, "+ ##.#"}, {25, "####.#"},
                      {72, "xxx"},    {73, "xxx"},
                      {35, "xx.xx"},  {39, "xxxx.x"},
                      {0, "Адрес: "}, {65, "---------------------------"}};
  for (const auto& p : placeholders) EXPECT_EQ(rig.controls.Text(p.control), p.text);
  EXPECT_FALSE(Connected());
  EXPECT_FALSE(InSession());
  EXPECT_EQ(rig.terminal.AddressLabel(), AddressLabelState::AtRest);
}

TEST_F(LifecycleTest, DisconnectedResetRunsItsStepsInOrderAndFlushesTheQueue) {
  // The signals are set by hand with no link opened, so the reset is seen alone, without a release
  // before it.
  rig.signals.connect.Set();
  rig.signals.remConn.Set();
  rig.terminal.Shared().addressLabel.store(AddressLabelState::NotAvailable);
  EnqueueRequest(rig.queue, rig.terminal.Sources(), RequestKind::ReadRefs, 0, 0);
  rig.controls.ClearLog();
  DisconnectedReset(rig.terminal.Connection());
  EXPECT_EQ(rig.controls.Log(), kDisconnectedResetLog);
  EXPECT_FALSE(Connected());
  EXPECT_FALSE(InSession());
  EXPECT_EQ(rig.terminal.AddressLabel(), AddressLabelState::AtRest);
  EXPECT_TRUE(rig.TakeQueuedKinds().empty());
}

TEST_F(LifecycleTest, TheConnectButtonWithoutALinkOnlyShowsTheDeviceSelection) {
  // A leftover text, so that the empty "status " entry below is seen to replace something.
  rig.controls.SetStatusText("Набор... 123");
  rig.controls.ClearLog();
  Click(ctl::kConnectButton);
  // 117..129 is the device selection. With no link there is nothing to release, so neither the
  // dialler nor the port is touched.
  EXPECT_EQ(rig.controls.Log(), (Log{"show 117..129 on", "status ", "repaint"}));
  EXPECT_EQ(rig.dialler.hangUps, 0);
  EXPECT_EQ(rig.serial.closes, 0);
}

TEST_F(LifecycleTest, ADirectLinkOnCom1OpensWithTheLinkTimeouts) {
  Click(ctl::kConnectButton);
  Select(0);
  rig.controls.ClearLog();
  Click(ctl::kOkButton);
  // The parameters button, 74, is shown before the message and the common setup, but it stays
  // disabled until a session opens.
  EXPECT_EQ(rig.controls.Log(),
            Joined({{"status ", "show 74..74 on", "status Соединение установлено..."},
                    kConnectedSetupLog}));
  EXPECT_EQ(rig.serial.openedName, "COM1");
  const LinkTimeouts& t = rig.serial.appliedTimeouts;
  EXPECT_EQ((std::vector<std::uint32_t>{t.readInterval, t.readTotalMultiplier, t.readTotalConstant,
                                        t.writeTotalMultiplier, t.writeTotalConstant}),
            (std::vector<std::uint32_t>{200, 100, 200, 500, 500}));
  EXPECT_TRUE(Connected());
  EXPECT_TRUE(rig.link.IsHeld());
  EXPECT_EQ(rig.controls.Text(ctl::kConnectButton), "Разорвать соединение");
  EXPECT_TRUE(rig.controls.Pushed(ctl::kConnectButton));
  EXPECT_TRUE(rig.controls.Visible(ctl::kParametersButton));
  EXPECT_TRUE(rig.controls.Enabled(ctl::kSelectDeviceButton));
  EXPECT_FALSE(rig.controls.Enabled(ctl::kRemoteButton));
}

TEST_F(LifecycleTest, AFailedDirectOpenResetsThePanelsAndKeepsAPortItOpened) {
  enum class Failing { Open, LineSettings, Timeouts };
  for (Failing failing : {Failing::Open, Failing::LineSettings, Failing::Timeouts}) {
    SCOPED_TRACE(static_cast<int>(failing));
    // A rig for each failing stage, so the counts of opens and closes start from zero.
    TerminalRig fresh;
    fresh.StartUp();
    fresh.serial.openSucceeds = failing != Failing::Open;
    fresh.serial.lineSettingsSucceed = failing != Failing::LineSettings;
    fresh.serial.timeoutsSucceed = failing != Failing::Timeouts;
    fresh.terminal.OnButtonClicked(ctl::kConnectButton);
    fresh.controls.SelectListEntry(ctl::kDeviceList, 1);
    fresh.terminal.OnDeviceListChanged();
    fresh.terminal.OnButtonClicked(ctl::kOkButton);

    EXPECT_EQ(fresh.controls.StatusText(), "Ошибка создания прямого подключения.");
    EXPECT_FALSE(fresh.signals.connect.IsSet());
    EXPECT_EQ(fresh.controls.Text(ctl::kConnectButton), "Установить соединение");
    EXPECT_FALSE(fresh.controls.Visible(ctl::kFirstDevicePanel));
    EXPECT_EQ(fresh.controls.Focus(), ctl::kConnectButton);
    // When the line settings or the timeouts fail, the port is already open and stays held;
    // nothing closes it at that point.
    const bool portOpened = failing != Failing::Open;
    EXPECT_EQ(fresh.link.IsHeld(), portOpened);
    EXPECT_EQ(fresh.serial.closes, 0);

    // The connect button shows the selection again; the next "Ok" first
    // closes the port still held, then opens it anew.
    fresh.serial.openSucceeds = fresh.serial.lineSettingsSucceed = true;
    fresh.serial.timeoutsSucceed = true;
    fresh.terminal.OnButtonClicked(ctl::kConnectButton);
    EXPECT_TRUE(fresh.controls.Visible(ctl::kOkButton));
    // The list selection outlived the reset, so "Ok" alone goes to COM2 again.
    fresh.terminal.OnButtonClicked(ctl::kOkButton);
    EXPECT_EQ(fresh.serial.closes, portOpened ? 1 : 0);
    // A failed open counts as an attempt too, so all three cases reach two.
    EXPECT_EQ(fresh.serial.opens, 2);
    EXPECT_TRUE(fresh.signals.connect.IsSet());
    EXPECT_EQ(fresh.serial.openedName, "COM2");
  }
}

TEST_F(LifecycleTest, OkWithAModemDialsItAndWithNoSelectionDoesNothingMore) {
  Click(ctl::kConnectButton);
  rig.controls.ClearLog();
  Click(ctl::kOkButton);  // number field enabled, nothing selected
  EXPECT_EQ(rig.controls.Log(), (Log{"status "}));
  EXPECT_TRUE(rig.dialler.TakeLog().empty());

  // Positions 0 and 1 are COM1 and COM2, so the modem of the fixture comes at 2.
  Select(2);
  rig.controls.Type(ctl::kNumberField, "5551234");
  Click(ctl::kOkButton);
  EXPECT_EQ(rig.dialler.TakeLog(), (Log{"dial 0 pulse 5551234"}));
  EXPECT_TRUE(rig.controls.Visible(ctl::kFirstDevicePanel));  // until the call is up
  // Dialling only starts the call: the connect signal waits for the call to come up, and no serial
  // port is opened at all.
  EXPECT_FALSE(Connected());
  EXPECT_EQ(rig.serial.opens, 0);
}

TEST_F(LifecycleTest, CancelReleasesAndHidesTheSelectionWithoutAReset) {
  Click(ctl::kConnectButton);
  rig.controls.ClearLog();
  Click(ctl::kCancelButton);
  // Only the selection panel goes away. A reset would have rewritten captions and moved the focus,
  // none of which is needed when no link was up.
  EXPECT_EQ(rig.controls.Log(), (Log{"show 117..129 off", "status ", "repaint"}));
  EXPECT_TRUE(rig.dialler.TakeLog().empty());  // no call was held
}

TEST_F(LifecycleTest, CancelClosesAPortLeftFromAFailedOpen) {
  rig.serial.timeoutsSucceed = false;
  OpenDirectLinkOnCom1();
  ASSERT_TRUE(rig.link.IsHeld());
  // The port is held but the connect signal is clear, so this click shows the selection again
  // instead of disconnecting. That makes the cancel button reachable.
  Click(ctl::kConnectButton);
  Click(ctl::kCancelButton);
  EXPECT_FALSE(rig.link.IsHeld());
  EXPECT_EQ(rig.serial.closes, 1);
  EXPECT_FALSE(Connected());
}

TEST_F(LifecycleTest, TheConnectButtonWithALinkReleasesItAndResets) {
  OpenDirectLinkOnCom1();
  rig.controls.ClearLog();
  Click(ctl::kConnectButton);
  // The status is cleared after the reset, by the button's own handling; a lost link runs the same
  // reset but leaves the status text standing.
  EXPECT_EQ(rig.controls.Log(), Joined({kDisconnectedResetLog, {"status "}}));
  EXPECT_EQ(rig.serial.closes, 1);
  EXPECT_FALSE(rig.link.IsHeld());
  EXPECT_FALSE(Connected());
}

TEST_F(LifecycleTest, SelectDeviceShowsTheAddressPanelThenSendsRemoteConnect) {
  OpenDirectLinkOnCom1();
  AnswerRemoteConnect();
  // Drops the reads queued at the start of the session, so the checks below see only what the
  // presses queue.
  rig.TakeQueuedKinds();
  rig.controls.ClearLog();
  Click(ctl::kSelectDeviceButton);
  // The first press only asks for the address. The buttons 74 and 75 are disabled meanwhile, but
  // no request is sent.
  EXPECT_EQ(rig.controls.Log(), (Log{"enable 74..75 off", "show 130..133 on", "status "}));
  EXPECT_TRUE(InSession());  // the session goes on until the second press
  EXPECT_TRUE(rig.TakeQueuedKinds().empty());

  // Emptied first, so that the typed text is the whole address.
  rig.controls.Erase(ctl::kAddressField);
  rig.controls.Type(ctl::kAddressField, "2b");
  rig.controls.ClearLog();
  Click(ctl::kSelectDeviceButton);
  EXPECT_EQ(rig.controls.Log(), (Log{"show 130..133 off", "status "}));
  EXPECT_EQ(rig.TakeQueuedKinds(), std::vector<RequestKind>{RequestKind::RemoteConnect});
  char address[kAddressTextCapacity];
  rig.terminal.Address().Copy(address);
  // The typed "2b" is stored in upper case.
  EXPECT_STREQ(address, "2B");
}

TEST_F(LifecycleTest, TheRemoteConnectAnswerOpensTheSession) {
  OpenDirectLinkOnCom1();
  // Each request records whether SessionStartRead was already set when it was built.
  struct RecordingSources final : RequestSources {
    // Keeps a reference to the terminal's own shared state, so the flag is read live at the moment
    // each request is built.
    explicit RecordingSources(const ConnectionShared& s) : shared(s) {}
    RequestValues ValuesOf(RequestKind) const override {
      flagWhenBuilt.push_back(shared.sessionStartRead.load());
      return RequestValues();
    }
    const ConnectionShared& shared;
    // Mutable because ValuesOf is const in the interface, yet has to record here.
    mutable std::vector<bool> flagWhenBuilt;
  } sources(rig.terminal.Shared());
  ConnectionContext context = rig.terminal.Connection();
  // The same context with only the sources exchanged: the handler still works on the terminal's
  // real signals, queue and link. The order of the initializers must follow the fields of
  // ConnectionContext.
  ConnectionContext recording{context.controls, context.signals, context.queue, sources,
                              context.address,  context.link,    context.modem, context.shared};
  rig.controls.SetStatusText("Соединение установлено...");
  rig.controls.ClearLog();
  OnPollThread([&] {
    // Both numbers are read right before the call, so the answer counts as belonging to the
    // current link and session.
    RemoteConnectSucceeded(recording, rig.link.Generation(), rig.queue.session.Current());
  });

  // The commands of any session before this one end with it.
  EXPECT_EQ(rig.controls.Log(),
            (Log{"text 0 Адрес: 01", "status ", "enable 35..64 off", "enable 74..75 on",
                 "attach on", "focus 76", "attach off", "pushed 75 on"}));
  EXPECT_EQ(rig.TakeQueuedKinds(),
            (std::vector<RequestKind>{RequestKind::ReadMeasurements, RequestKind::ReadRefs,
                                      RequestKind::ReadPowerStatus, RequestKind::ReadParameters,
                                      RequestKind::ReadFilterSettings}));
  // The flag rises after the third request: measurements, references and power status are built
  // without it, parameters and filter settings with it. Raising it earlier or later would change
  // this list.
  EXPECT_EQ(sources.flagWhenBuilt, (std::vector<bool>{false, false, false, true, true}));
  EXPECT_TRUE(InSession());
  EXPECT_EQ(rig.terminal.AddressLabel(), AddressLabelState::Answered);
  EXPECT_EQ(rig.controls.Focus(), ctl::kSelectDeviceButton);
}

TEST_F(LifecycleTest, AnAnswerHandledAfterTheLinkClosedOpensNoSession) {
  OpenDirectLinkOnCom1();
  Click(ctl::kConnectButton);  // the operator closes the link meanwhile
  ASSERT_FALSE(Connected());
  // The answer arrives with the link already gone. It must not enable buttons, mark the address or
  // queue the reads of a session, since they would then wait for the next link.
  AnswerRemoteConnect();

  EXPECT_FALSE(InSession());
  EXPECT_EQ(rig.terminal.AddressLabel(), AddressLabelState::AtRest);
  EXPECT_FALSE(rig.controls.Enabled(ctl::kRemoteButton));
  EXPECT_TRUE(rig.TakeQueuedKinds().empty());
}

// Forwards to the fake controls and lets the operator act once, just before
// the call whose log entry starts with `moment` is carried out.
class OperatorActsBefore final : public Controls {
 public:
  // The inner controls are held by reference and must outlive this object.
  OperatorActsBefore(FakeControls& inner, std::string moment, std::function<void()> action)
      : inner_(inner), moment_(std::move(moment)), action_(std::move(action)) {}

  void SetText(int control, const char* text) override {
    // Only text calls carry the control number, so a moment can name one label, such as "text 0";
    // for the other hooked calls the kind alone is matched, whatever the range or control.
    At("text " + std::to_string(control));
    inner_.SetText(control, text);
  }
  // Calls like this one are passed on without a moment check, so a moment naming them would never
  // come.
  void PlaceCaretAtEnd(int control) override { inner_.PlaceCaretAtEnd(control); }
  std::size_t GetText(int control, char* buffer, std::size_t capacity) override {
    return inner_.GetText(control, buffer, capacity);
  }
  void ShowRange(int first, int last, bool show) override {
    At("show");
    inner_.ShowRange(first, last, show);
  }
  void EnableRange(int first, int last, bool enable) override {
    At("enable");
    inner_.EnableRange(first, last, enable);
  }
  void AddListEntry(int control, const char* text) override { inner_.AddListEntry(control, text); }
  int SelectedListPosition(int control) override { return inner_.SelectedListPosition(control); }
  std::size_t GetListEntryText(int control, int position, char* buffer,
                               std::size_t capacity) override {
    return inner_.GetListEntryText(control, position, buffer, capacity);
  }
  bool IsVisible(int control) override { return inner_.IsVisible(control); }
  bool IsEnabled(int control) override { return inner_.IsEnabled(control); }
  void SetPushed(int control, bool pushed) override {
    At("pushed");
    inner_.SetPushed(control, pushed);
  }
  void SetFocus(int control) override {
    At("focus");
    inner_.SetFocus(control);
  }
  void AttachInput(bool attach) override {
    At("attach");
    inner_.AttachInput(attach);
  }
  void SetStatusText(const char* text) override {
    At("status");
    inner_.SetStatusText(text);
  }
  void RepaintRange(int first, int last) override { inner_.RepaintRange(first, last); }
  void RepaintWindow() override { inner_.RepaintWindow(); }
  void CloseMainWindow() override { inner_.CloseMainWindow(); }
  void ShowMessageBox(const char* title, const char* text, MessageBoxKind kind) override {
    inner_.ShowMessageBox(title, text, kind);
  }
  void RunAsOneStep(void (*step)(void* context), void* context) override {
    inner_.RunAsOneStep(step, context);
  }

 private:
  void At(const std::string& call) {
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test: "status" matches "status", and "text 0" does not match "text 77".
    if (done_ || call.rfind(moment_, 0) != 0) return;
    // Set before the action runs, so a call that the action makes through this object cannot start
    // it a second time.
    done_ = true;
    action_();
  }

  FakeControls& inner_;
  std::string moment_;
  std::function<void()> action_;
  bool done_ = false;
};

// The operator disconnects while the answer of a RemoteConnect is handled,
// at the moment named: no half-open session remains, and a later click on
// "Внешнее управление" cannot queue a RemoteConnect for the next link.
TEST_F(LifecycleTest, ADisconnectWhileTheAnswerIsHandledLeavesNoHalfOpenSession) {
  // These are the first two screen calls of a handled answer: the address label is written, then
  // the status is cleared. The disconnect thus falls before either one takes effect.
  for (const char* moment : {"text 0", "status"}) {
    SCOPED_TRACE(moment);
    TerminalRig fresh;
    fresh.StartUp();
    fresh.terminal.OnButtonClicked(ctl::kConnectButton);
    fresh.controls.SelectListEntry(ctl::kDeviceList, 0);
    fresh.terminal.OnDeviceListChanged();
    fresh.terminal.OnButtonClicked(ctl::kOkButton);
    ASSERT_TRUE(fresh.signals.connect.IsSet());
    // Taken while the link is open, as the poll thread would hold them; after the disconnect they
    // are out of date, and that is what the handler has to notice.
    const std::uint32_t generation = fresh.link.Generation();

    // The click runs inside the handler's own call, on the same thread, so the interleaving is the
    // same on each run. The terminal keeps using the plain fake, so the reset caused by the click
    // does not pass through this wrapper.
    OperatorActsBefore controls(fresh.controls, moment,
                                [&] { fresh.terminal.OnButtonClicked(ctl::kConnectButton); });
    ConnectionContext c = fresh.terminal.Connection();
    ConnectionContext interleaved{controls,  c.signals, c.queue, c.sources,
                                  c.address, c.link,    c.modem, c.shared};
    const std::uint32_t session = fresh.queue.session.Current();
    OnPollThread([&] { RemoteConnectSucceeded(interleaved, generation, session); });

    EXPECT_FALSE(fresh.signals.connect.IsSet());
    EXPECT_FALSE(fresh.signals.remConn.IsSet());
    EXPECT_FALSE(fresh.controls.Enabled(ctl::kParametersButton));
    EXPECT_FALSE(fresh.controls.Enabled(ctl::kRemoteButton));
    EXPECT_FALSE(fresh.controls.Pushed(ctl::kRemoteButton));
    EXPECT_EQ(fresh.terminal.AddressLabel(), AddressLabelState::AtRest);
    // Neither the reads of a session nor anything queued before the disconnect may be left for the
    // next link.
    EXPECT_TRUE(fresh.TakeQueuedKinds().empty());
  }
}

// A teardown for a link that the operator has replaced meanwhile leaves the
// new link and its panels alone; one for the link still open tears it down.
TEST_F(LifecycleTest, ATeardownActsOnlyOnTheLinkOfItsGeneration) {
  OpenDirectLinkOnCom1();
  const std::uint32_t old = rig.link.Generation();
  Click(ctl::kConnectButton);  // closed
  OpenDirectLinkOnCom1();      // and opened again
  // Closing and reopening has moved the link to another generation, so this late failure report no
  // longer matches and must do nothing.
  OnPollThread([&] { rig.terminal.LinkFailedOn(old); });
  EXPECT_TRUE(Connected());
  EXPECT_TRUE(rig.link.IsHeld());
  EXPECT_EQ(rig.controls.Text(ctl::kConnectButton), "Разорвать соединение");

  OnPollThread([&] { rig.terminal.LinkFailedOn(rig.link.Generation()); });
  EXPECT_FALSE(Connected());
  EXPECT_FALSE(rig.link.IsHeld());
  // One close by the operator and one by the matching teardown; the late one added none.
  EXPECT_EQ(rig.serial.closes, 2);
}

TEST_F(LifecycleTest, AnUnansweredRemoteConnectMarksOnlyTheAddress) {
  OpenDirectLinkOnCom1();
  AnswerRemoteConnect();
  rig.TakeQueuedKinds();
  rig.controls.ClearLog();
  OnPollThread([this] { rig.terminal.RemoteConnectFailed(); });
  // A missing answer is no reason to drop anything: the label is the only control written, and the
  // running session and the link both go on.
  EXPECT_EQ(rig.controls.Log(), (Log{"text 0 Адрес: 01 -> N/A"}));
  EXPECT_EQ(rig.terminal.AddressLabel(), AddressLabelState::NotAvailable);
  EXPECT_TRUE(InSession());
  EXPECT_TRUE(Connected());

  // A seven-character address fits the label whole.
  rig.terminal.Address().Set("ABCDEF1");
  OnPollThread([this] { rig.terminal.RemoteConnectFailed(); });
  EXPECT_EQ(rig.controls.Text(ctl::kAddressLabel), "Адрес: ABCDEF1 -> N/A");
}

TEST_F(LifecycleTest, RemoteControlEndsTheSessionAndStartsItAgain) {
  OpenDirectLinkOnCom1();
  Click(ctl::kRemoteButton == 0 ? 0 : ctl::kSelectDeviceButton);  // address panel
  Click(ctl::kSelectDeviceButton);                                // RemoteConnect
  AnswerRemoteConnect();
  rig.TakeQueuedKinds();
  rig.controls.ClearLog();
  Click(ctl::kRemoteButton);
  // Only 74 is disabled here, not 75, so the same button stays usable for starting the session
  // again.
  EXPECT_EQ(rig.controls.Log(), (Log{"enable 35..64 off", "enable 74..74 off", "repaint 0..0",
                                     "repaint 50..57", "repaint 66..67"}));
  EXPECT_FALSE(InSession());
  EXPECT_TRUE(Connected());
  EXPECT_EQ(rig.terminal.AddressLabel(), AddressLabelState::AtRest);
  // The label text is not rewritten; only its state goes back to AtRest.
  EXPECT_EQ(rig.controls.Text(ctl::kAddressLabel), "Адрес: 01");
  EXPECT_TRUE(rig.controls.Enabled(ctl::kRemoteButton));
  EXPECT_TRUE(rig.controls.Enabled(ctl::kSelectDeviceButton));
  EXPECT_TRUE(rig.TakeQueuedKinds().empty());

  rig.controls.ClearLog();
  Click(ctl::kRemoteButton);
  // The click merely queues the request. The screen waits for the answer, so a device that stays
  // silent leaves the panels as they were.
  EXPECT_TRUE(rig.controls.Log().empty());
  EXPECT_EQ(rig.TakeQueuedKinds(), std::vector<RequestKind>{RequestKind::RemoteConnect});
  AnswerRemoteConnect();
  EXPECT_TRUE(InSession());
  // The same five reads as at the first start of a session: restarting takes no shortcut.
  EXPECT_EQ(rig.TakeQueuedKinds().size(), 5u);
}

TEST_F(LifecycleTest, ALostLinkReleasesResetsAndRestoresTheMainView) {
  OpenDirectLinkOnCom1();
  AnswerRemoteConnect();
  // Marks the label with "-> N/A", to show further down that the reset keeps this text.
  OnPollThread([this] { rig.terminal.RemoteConnectFailed(); });
  // The parameters panel open, as its reply handler leaves the window.
  rig.controls.ShowRange(37, 43, false);
  rig.controls.ShowRange(72, 77, false);
  rig.controls.ShowRange(78, 116, true);
  rig.controls.SetStatusText("Соединение установлено...");
  rig.controls.ClearLog();

  OnPollThread([this] { rig.terminal.LinkFailedOn(rig.link.Generation()); });
  // The reset moves the focus, and here it runs on the poll thread, so the whole of it stands
  // between attach on and attach off. No status entry follows, unlike after the connect button.
  EXPECT_EQ(rig.controls.Log(), Joined({{"attach on"}, kDisconnectedResetLog, {"attach off"}}));
  EXPECT_EQ(rig.serial.closes, 1);
  EXPECT_EQ(rig.dialler.hangUps, 0);  // a serial link holds no call
  EXPECT_FALSE(Connected());
  EXPECT_FALSE(InSession());
  EXPECT_TRUE(rig.TakeQueuedKinds().empty());
  EXPECT_EQ(rig.controls.StatusText(), "Соединение установлено...");
  EXPECT_EQ(rig.controls.Text(ctl::kAddressLabel), "Адрес: 01 -> N/A");
  EXPECT_EQ(rig.terminal.AddressLabel(), AddressLabelState::AtRest);
  // 74 is missing from this list on purpose: the reset shows 75..77 again but leaves the
  // parameters button hidden, as the last check confirms.
  for (int control : {37, 43, 72, 73, 75, 76, 77}) EXPECT_TRUE(rig.controls.Visible(control));
  EXPECT_FALSE(rig.controls.Visible(78));
  EXPECT_FALSE(rig.controls.Visible(ctl::kParametersButton));
}

TEST_F(LifecycleTest, RepliesOfOtherKindsReachNoConnectionHandler) {
  OpenDirectLinkOnCom1();
  rig.controls.ClearLog();
  const std::uint8_t reply[8] = {};
  // Starts at 2, so code 1 is left out; 0 and 17 are handed in separately below.
  for (int code = 2; code <= kRequestKindCount; ++code) {
    rig.HandReply(static_cast<RequestKind>(code), reply, sizeof reply);
  }
  rig.HandReply(static_cast<RequestKind>(0), reply, sizeof reply);
  rig.HandReply(static_cast<RequestKind>(17), reply, sizeof reply);
  // The confirmations present what is theirs; nothing of the connection moves.
  for (const std::string& entry : rig.controls.Log()) {
    // A result of 0 would mean that the entry begins with this text. The address label, the status
    // bar, the connect button and the visibility of panels belong to the connection, so no entry
    // may begin that way.
    EXPECT_NE(entry.rfind("text 0 ", 0), 0u) << entry;
    EXPECT_NE(entry.rfind("status", 0), 0u) << entry;
    EXPECT_NE(entry.rfind("text 77 ", 0), 0u) << entry;
    EXPECT_NE(entry.rfind("show", 0), 0u) << entry;
  }
  EXPECT_FALSE(InSession());
}

TEST_F(LifecycleTest, TheTimerPollsEvery41stTickOfASession) {
  // More than 41 ticks, yet nothing is queued, because there is no session.
  for (int tick = 0; tick < 50; ++tick) rig.terminal.OnTimerTick();
  EXPECT_TRUE(rig.TakeQueuedKinds().empty());
  OpenDirectLinkOnCom1();
  AnswerRemoteConnect();
  rig.TakeQueuedKinds();
  // One tick past the 41st gives exactly one round of three requests; polling on each further tick
  // would show up as a longer list.
  for (int tick = 0; tick < 42; ++tick) rig.terminal.OnTimerTick();
  EXPECT_EQ(rig.TakeQueuedKinds(),
            (std::vector<RequestKind>{RequestKind::ReadMeasurements, RequestKind::ReadRefs,
                                      RequestKind::ReadPowerStatus}));
}

TEST_F(LifecycleTest, TheEndOfTheProgramClosesTheLinkAndSavesTheAddress) {
  OpenDirectLinkOnCom1();
  rig.terminal.CloseLinkAtEnd();
  EXPECT_FALSE(rig.link.IsHeld());
  EXPECT_EQ(rig.serial.closes, 1);
  // A second call finds no link held and closes nothing, so ending twice does no harm.
  rig.terminal.CloseLinkAtEnd();
  EXPECT_EQ(rig.serial.closes, 1);
  rig.terminal.SaveSettingsAtEnd();
  // The address is stored with its terminating zero, so "01" takes three bytes.
  EXPECT_EQ(rig.settings.Bytes("Address"), (std::vector<std::uint8_t>{'0', '1', 0}));
}

}  // namespace
