/*
 * Routes each event of the program to the procedure that serves it, and tells the journal, line
 * log, alarm list and round about it. Clicks, field changes, ticks and call events go to the panel
 * and connection procedures, while the observer methods take what the request queue, the link and
 * the polling report. All of them work on the same signals, queue and shared state through the
 * contexts built at the start. Link generations and session numbers tell a current answer from one
 * that outlived its link or session. The line log, alarm list and round are optional and tested
 * for null; the journal is used without a test.
 */
#include "app/terminal.h"

#include <cstdio>
#include <cstring>

#include "connection/device_list.h"
#include "panels/mode_commands.h"
#include "panels/parameters_panel.h"
#include "panels/setpoint_commands.h"
#include "panels/valve_commands.h"
#include "screen/control_indices.h"
#include "screen/texts.h"

// The contexts are all built over the same seams and members, so that what one group of procedures
// changes is seen by the others: connection_ and readBacks_ share shared_, and the commands, live
// view and read-backs share panelShared_.
Terminal::Terminal(const TerminalSeams& seams)
    : seams_(seams),
      gatedTone_(seams.tone),
      modem_(seams.dialler),
      connection_{seams.controls, seams.signals, seams.queue, sources_,
                  address_,       seams.link,    modem_,      shared_},
      fields_{seams.controls, seams.signals.connect, address_, stored_},
      commands_{seams.controls, seams.signals, seams.queue, sources_, panelShared_},
      liveView_{seams.controls, seams.signals, panelShared_, gatedTone_},
      readBacks_{seams.controls, seams.signals, fields_, panelShared_, shared_.sessionStartRead} {
  if (seams.recorder != nullptr) recorder_.SetRecorder(*seams.recorder);
  if (seams.journal != nullptr) SetJournal(*seams.journal);
  if (seams.lineLog != nullptr) SetLineLog(seams.lineLog);
  roundTap_ = seams.roundTap;
}

void Terminal::ResetPanelsAtStart() {
  DisconnectedReset(connection_);
}

void Terminal::LoadSettingsAtStart() {
  LoadSettings(seams_.controls, seams_.settings, address_);
  AddSerialPortEntries(seams_.controls);
}

bool Terminal::StartTelephony(DiallerFailure* failure) {
  return StartModems(modem_, seams_.controls, *this, failure);
}

void Terminal::CloseLinkAtEnd() {
  // Both end steps that release something take this guard, so closing the link and stopping the
  // modems cannot overlap each other or other work done under it.
  std::lock_guard<std::mutex> guard(shared_.releaseGuard);
  seams_.link.Release();
}

void Terminal::ShutdownTelephonyAtEnd() {
  std::lock_guard<std::mutex> guard(shared_.releaseGuard);
  StopModems(modem_);
}

void Terminal::SaveSettingsAtEnd() {
  SaveAddress(seams_.settings, address_);
}

void Terminal::OnButtonClicked(int control) {
  // The round hears of the click before it is acted on, so it can give way before the link or
  // session changes under it. Every control counts, even one that does nothing below.
  if (roundTap_ != nullptr) roundTap_->OperatorCommand();
  switch (control) {
    case ctl::kConnectButton:
      // The reason has to be noted before the procedure runs: when the link is released,
      // LinkReleased gives the journal only a generation and no reason.
      journal_->LinkClosing(LinkCloseReason::Operator);
      ConnectButtonClicked(connection_);
      return;
    case ctl::kOkButton:
      journal_->LinkClosing(LinkCloseReason::Operator);
      OkButtonClicked(connection_);
      return;
    case ctl::kCancelButton:
      journal_->LinkClosing(LinkCloseReason::Operator);
      CancelButtonClicked(connection_);
      return;
    case ctl::kSelectDeviceButton:
      SelectDeviceButtonClicked(connection_);
      return;
    case ctl::kRemoteButton: {
      // Read before the click is handled, since the same button opens and ends a session and the
      // signal may have changed afterwards. Only a click that found a session open is noted as its
      // end.
      const bool inSession = seams_.signals.remConn.IsSet();
      RemoteControlButtonClicked(connection_);
      if (inSession) {
        LogEvent("session ended by the operator");
        journal_->SessionEndedByButton();
      }
      return;
    }
    default:
      break;
  }
  if (ctl::IsPhoneButton(control)) {
    PhoneButtonClicked(seams_.controls, control);
  } else {
    OnPanelCommand(control);
  }
}

// The operator's commands of the main view and the parameters panel; any
// other control does nothing.
void Terminal::OnPanelCommand(int control) {
  CommandContext& c = commands_;
  switch (control) {
    case ctl::kPaChangeButton:
      ToggleSetpointEdit(c, SetpointGroup::Pa);
      return;
    case ctl::kPaEnterButton:
      SubmitSetpoints(c, SetpointGroup::Pa);
      return;
    case ctl::kQaChangeButton:
      ToggleSetpointEdit(c, SetpointGroup::Qa);
      return;
    case ctl::kQaEnterButton:
      SubmitSetpoints(c, SetpointGroup::Qa);
      return;
    case ctl::kQmChangeButton:
      ToggleSetpointEdit(c, SetpointGroup::Qm);
      return;
    case ctl::kQmEnterButton:
      SubmitSetpoints(c, SetpointGroup::Qm);
      return;
    case ctl::kStepUpButton:
      StepSvrl(c, SvrlStep::Up);
      return;
    case ctl::kStepDownButton:
      StepSvrl(c, SvrlStep::Down);
      return;
    case ctl::kParametersButton:
      RequestParametersPanel(c);
      return;
    case ctl::kSetButton:
      WriteAllParameters(c);
      return;
    case ctl::kFilterButton:
      ToggleFilter(c);
      return;
    case ctl::kExitButton:
      CloseParametersPanel(c.controls);
      return;
    default:
      break;
  }
  // Both lookups give 0 for a control that is not theirs, which is free because valves count from
  // 1: label 50 is valve 1, label 57 is valve 8. A control that neither knows falls through
  // without effect.
  if (const std::uint8_t mode = ModeCodeOfButton(control); mode != 0) {
    SelectMode(c, mode);
  } else if (const int valve = ValveOfLabel(control); valve != 0) {
    ToggleValve(c, valve);
  }
}

void Terminal::OnDeviceListChanged() {
  DeviceSelected(seams_.controls);
}

void Terminal::OnFieldUpdate(int control) {
  // The number field has a check and a state of its own; the other fields are checked against the
  // address and the stored values in fields_.
  if (control == ctl::kNumberField) {
    CheckNumberField(seams_.controls, numberField_);
    return;
  }
  CheckFieldText(fields_, control);
}

void Terminal::OnFieldKillFocus(int control) {
  RestoreFieldText(fields_, control);
}

void Terminal::OnTimerTick() {
  PeekTimerTick(periodicPoll_, seams_.signals, seams_.queue, sources_);
  seams_.dialler.Tick();
  // A note from the recorder means that the record failed; null means there is nothing to report.
  const char* note = recorder_.Tick(seams_.signals.remConn.IsSet());
  if (note != nullptr) seams_.controls.SetStatusText(note);
  bool lineLogFailed = false;
  if (lineLog_ != nullptr) {
    // If the record and the line log fail in the same tick, this text is set last and replaces the
    // recorder's note, but the alarms below hear of both failures.
    if (const char* text = LineLogStatusText(lineLog_->TakeOutcome())) {
      seams_.controls.SetStatusText(text);
      lineLogFailed = true;
    }
  }
  WatchAlarmsOnTick(note != nullptr, lineLogFailed);
  ShowDueBox();  // last: the tick's work is done before it waits in the box
}

void Terminal::SetAlarms(AlarmList& alarms, Clock& clock,
                         std::function<std::uint64_t()> rowsWritten) {
  // Keeps pointers, so the list and the clock must outlive their use here. An empty rowsWritten is
  // allowed and counts as 0 rows.
  alarms_ = &alarms;
  alarmClock_ = &clock;
  rowsWritten_ = std::move(rowsWritten);
  gatedTone_.SetAlarms(&alarms);
  seams_.link.SetObserver(this);  // the link's opens end a lost link's alarm
}

WallTime Terminal::AlarmTime() const {
  // Without a clock the alarms get a default WallTime; SetAlarms sets list and clock together, so
  // this is the case only before it is called.
  return alarmClock_ != nullptr ? alarmClock_->Now() : WallTime{};
}

void Terminal::WatchAlarmsOnTick(bool recordFailed, bool lineLogFailed) {
  if (alarms_ == nullptr) return;
  // Said again on every tick without a session, not just at the moment one ends, so the list must
  // bear the repetition.
  if (!seams_.signals.remConn.IsSet()) alarms_->SessionEnded();
  const std::uint64_t rows = rowsWritten_ ? rowsWritten_() : 0;
  if (recordFailed || lineLogFailed) {
    alarms_->LogStopped(AlarmTime());
    // The flags add up over ticks: a record that failed earlier stays marked when only the line
    // log fails now.
    recordStopped_ = recordStopped_ || recordFailed;
    lineLogStopped_ = lineLogStopped_ || lineLogFailed;
    // The count at the failure is the mark to pass. If the record stops at 120 rows, it counts as
    // writing again at 121; if the line log stopped at 40 lines as well, the alarm stays until
    // that count too has grown.
    if (recordFailed) rowsAtStop_ = rows;
    if (lineLogFailed) linesAtStop_ = lineLog_->LinesWritten();
    return;
  }
  // It goes once each file that stopped writes again.
  if (recordStopped_ && rows > rowsAtStop_) recordStopped_ = false;
  if (lineLogStopped_ && lineLog_ != nullptr && lineLog_->LinesWritten() > linesAtStop_) {
    lineLogStopped_ = false;
  }
  // Reached on each tick with no file stopped, and so also when no alarm was raised.
  if (!recordStopped_ && !lineLogStopped_) alarms_->LogWritesAgain(AlarmTime());
}

void Terminal::OnCallEvent(const CallEvent& event) {
  journal_->LinkClosing(LinkCloseReason::LineDropped);  // if the event ends the call
  // Read before the event is handled, because handling may open or release the link. Held before
  // and free after means the line was lost; free before and held after means the call connected.
  const bool held = seams_.link.IsHeld();
  // Before the event frees it: a late event of a call given up (an earlier
  // call's end while the next one dials) is none of a round's business.
  const bool ofThisCall = event.call != 0 && event.call == modem_.call;
  ModemCallEvent(connection_, event);
  if (held && !seams_.link.IsHeld() && alarms_ != nullptr) alarms_->LinkLost(AlarmTime());
  if (roundTap_ != nullptr && ofThisCall) TellRoundOfCall(event, held);
}

// What a call's event means to a round: connected once the link opened,
// or how the call ended.
void Terminal::TellRoundOfCall(const CallEvent& event, bool wasHeld) {
  // The link's change is tested before the event's kind, so a call counts as connected only when
  // its link really opened. An unknown rate is passed as 0.
  if (!wasHeld && seams_.link.IsHeld()) {
    roundTap_->CallProgress(CallProgressKind::Connected,
                            modem_.facts.rateKnown ? modem_.facts.rate : 0);
    return;
  }
  switch (event.kind) {
    case CallEventKind::NotPlaced:
      roundTap_->CallProgress(CallProgressKind::Refused, 0);
      return;
    case CallEventKind::Busy:
      roundTap_->CallProgress(CallProgressKind::Busy, 0);
      return;
    case CallEventKind::NoAnswer:
      roundTap_->CallProgress(CallProgressKind::NoAnswer, 0);
      return;
    case CallEventKind::Connected:  // without a channel the link did not open
      roundTap_->CallProgress(CallProgressKind::Refused, 0);
      return;
    case CallEventKind::Dropped:
      // The cause refines the drop, so that a call that met a busy line is told to the round just
      // like a Busy event. A far end that hung up and an unnamed cause both become Dropped.
      switch (event.cause) {
        case CallDropCause::Busy:
          roundTap_->CallProgress(CallProgressKind::Busy, 0);
          return;
        case CallDropCause::NoAnswer:
          roundTap_->CallProgress(CallProgressKind::NoAnswer, 0);
          return;
        case CallDropCause::NoDialTone:
          roundTap_->CallProgress(CallProgressKind::NoDialTone, 0);
          return;
        case CallDropCause::Unavailable:
          roundTap_->CallProgress(CallProgressKind::Refused, 0);
          return;
        case CallDropCause::FarEndHungUp:
        case CallDropCause::Other:
          roundTap_->CallProgress(CallProgressKind::Dropped, 0);
          return;
      }
      return;
    case CallEventKind::Ended:
      roundTap_->CallProgress(CallProgressKind::Dropped, 0);
      return;
    // These events do not settle the call, so the round goes on waiting for one that does.
    case CallEventKind::Placed:
    case CallEventKind::CommandRefused:
    case CallEventKind::Dialling:
      return;
  }
}

void Terminal::OnRightDoubleClick(int control) {
  PhoneButtonRightDoubleClick(seams_.controls, seams_.settings, control);
}

// Compares only the link's generation and the session's number; unlike ReplyIsCurrent it does not
// consult the signals.
bool Terminal::ForRound(const ReplyOrigin& origin) const {
  return seams_.link.Serves(origin.linkGeneration) &&
         seams_.queue.session.Current() == origin.session;
}

bool Terminal::ReplyIsCurrent(const ReplyOrigin& origin) const {
  return ReplyOriginIsCurrent(origin, seams_.signals, seams_.link, seams_.queue);
}

// Reads each shared value once and leaves the choice to IndicatorColours, so that a single answer
// does not rest on two readings of the same signal.
ColourAnswer Terminal::Colours(ColourRequest request, int control) const {
  IndicatorState state;
  state.addressLabel = static_cast<std::uint8_t>(shared_.addressLabel.load());
  state.remoteSession = seams_.signals.remConn.IsSet();
  state.valveStateBits = panelShared_.valveStateBits.load();
  state.valveCommandPending = seams_.signals.valveCh.IsSet();
  state.commandedValveBit = panelShared_.commandedValveBit.load();
  state.failurePhase = seams_.signals.errF.IsSet();
  state.mainsPhase = seams_.signals.batF.IsSet();
  return IndicatorColours(request, control, state);
}

void Terminal::RemoteConnectAnswered(const ReplyOrigin& origin) {
  // Before the session's first reads are queued; an answer over a link
  // closed since opens no session and records none.
  const bool itsSession = seams_.queue.session.Current() == origin.session;
  if (seams_.link.Serves(origin.linkGeneration) && itsSession) recorder_.SessionOpened();
  // kNoSession means that the answer opened nothing. The line log, alarms, round and journal are
  // told of an opening only after this result, and the journal gets the number returned here.
  const std::uint32_t session =
      RemoteConnectSucceeded(connection_, origin.linkGeneration, origin.session);
  const bool opened = session != kNoSession;
  if (opened && lineLog_ != nullptr) lineLog_->Resume();
  if (opened && alarms_ != nullptr) alarms_->SessionOpened(AlarmTime());
  if (opened && roundTap_ != nullptr) roundTap_->SessionOpened();
  if (opened) {
    char address[kAddressTextCapacity];
    address_.Copy(address);
    journal_->SessionOpened(address, session);
  }
  LogEvent(opened ? "session opened" : "session not opened: its link or session ended");
}

void Terminal::AttemptEnded(const AttemptRecord& record) {
  // Unlike the line log, which takes the whole record, the journal gets only the kind, outcome and
  // origin.
  journal_->AttemptEnded(record.kind, record.outcome, record.origin);
  if (lineLog_ != nullptr) lineLog_->Attempt(record);
}

// Null is allowed and switches the log off: the observer methods test the pointer. SetJournal and
// SetAlarms name the same link observer, so the order of the three does not matter to the link.
void Terminal::SetLineLog(LineLog* log) {
  lineLog_ = log;
  seams_.link.SetObserver(this);
}

// From here the journal hears of queued requests, link changes and read-backs as well as the
// recorder's notes. Only its address is kept, so it must outlive the terminal's use of it.
void Terminal::SetJournal(EventJournal& journal) {
  journal_ = &journal;
  recorder_.SetJournal(journal);
  seams_.queue.observer = this;
  fields_.readBackObserver = &journal;
  seams_.link.SetObserver(this);
}

void Terminal::RequestQueued(RequestKind kind, std::uint8_t firstArgument,
                             std::uint8_t secondArgument, const RequestValues& /*values*/,
                             std::uint32_t session, std::uint32_t change) {
  // The journal is given the terminal's sources_ and not the values passed along with the request,
  // which go unused here.
  journal_->RequestQueued(kind, firstArgument, secondArgument, sources_, session, change);
}

void Terminal::RequestDropped(RequestKind kind, const ReplyOrigin& origin) {
  journal_->RequestDropped(kind, origin);
  if (lineLog_ == nullptr) return;
  char line[96];
  std::snprintf(line, sizeof line, "dropped unsent: %s (its session ended)", RequestKindName(kind));
  lineLog_->Event(line);
}

void Terminal::LinkOpened(const char* name, std::uint32_t generation) {
  if (lineLog_ != nullptr) lineLog_->LinkOpened(name, generation);
  // What an earlier link read is no value of the controller at this one.
  stored_.ForgetReadBacks();
  // The channel's name tells a modem link from others. Its entry is made from modem_.facts, so
  // these must be filled before the link opens; any other link is noted by name and generation.
  if (std::strcmp(name, kModemChannelName) == 0) {
    ModemCall call;
    const ModemCallFacts& facts = modem_.facts;
    call.modem = facts.modem;
    call.number = facts.number;
    call.rate = facts.rateKnown ? facts.rate : 0;
    journal_->ModemLinkOpened(call);
  } else {
    journal_->LinkOpened(name, generation);
  }
  if (alarms_ != nullptr) alarms_->LinkOpened(AlarmTime());
}

// The alarm list is not told here, because a release may be the operator's wish. A lost link is
// reported by OnCallEvent and LinkFailedOn, which know the cause.
void Terminal::LinkReleased(std::uint32_t generation) {
  if (lineLog_ != nullptr) lineLog_->LinkReleased(generation);
  journal_->LinkReleased(generation);
}

void Terminal::LinkRefused(const char* name, DeviceOutcome outcome, std::uint32_t systemError) {
  if (lineLog_ != nullptr) lineLog_->LinkRefused(name, outcome, systemError);
}

// Holds the null test for the line log, so callers can note an event without asking whether a log
// is kept.
void Terminal::LogEvent(const char* text) {
  if (lineLog_ != nullptr) lineLog_->Event(text);
}

void Terminal::RemoteConnectFailed() {
  LogEvent("session not opened: the address does not answer");
  // The round and the alarm list are told before the message is shown, so neither has to wait for
  // the screen.
  if (roundTap_ != nullptr) roundTap_->SessionRefused();
  if (alarms_ != nullptr) alarms_->RemoteConnectUnanswered(AlarmTime());
  ShowAddressNotAvailable(connection_);
}

void Terminal::LinkFailedOn(std::uint32_t linkGeneration) {
  LogEvent("teardown: a request failed five times");
  // Asked before TearDownLink ends the link. A failure on generation 3 reported when the link is
  // already at 4 is no loss to the round; the teardown gets the failed generation too, so it knows
  // which link is meant.
  if (roundTap_ != nullptr && seams_.link.Generation() == linkGeneration) roundTap_->LinkLost();
  if (alarms_ != nullptr) alarms_->LinkLost(AlarmTime());
  TearDownLink(connection_, linkGeneration);
}
