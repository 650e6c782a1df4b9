#include "hayes/hayes_dialogue.h"

#include <cstdio>
#include <cstring>

#include "connection/dial_string.h"

namespace {

// Wrap-safe: `now` is at or past `deadline`.
bool Reached(std::uint32_t now, std::uint32_t deadline) {
  return static_cast<std::int32_t>(now - deadline) >= 0;
}

}  // namespace

HayesDialogue::HayesDialogue(SerialDevice& port, Clock& clock, const HayesTimes& times,
                             const HayesDialect& dialect, CallEventQueue& events)
    : port_(port),
      clock_(clock),
      times_(times),
      dialect_(dialect),
      events_(events),
      channel_(port, clock, times, dialect) {
  SetProfile(dialect.profile);
}

void HayesDialogue::SetProfile(const char* command) {
  std::snprintf(profile_, sizeof profile_, "%s", command);
}

void HayesDialogue::Place(std::uint32_t call, const char* portName, const char* number,
                          bool pulse) {
  heldCall_ = call;
  std::snprintf(heldPort_, sizeof heldPort_, "%s", portName);
  // Refused at once, without a word: a call still under way, or anything
  // but a number (a line end would start a command).
  if ((callActive_ && !callEnding_) || dialWaiting_) return;
  if (!IsDialString(number) || std::strlen(number) >= sizeof number_) return;
  std::snprintf(number_, sizeof number_, "%s", number);
  pulse_ = pulse;
  call_ = call;
  callActive_ = true;
  callEnding_ = false;
  rate_ = 0;
  if (phase_ != Phase::Closed && phase_ != Phase::Idle) {
    dialWaiting_ = true;  // starts when the earlier call has been hung up
  } else {
    StartDial(clock_.SteadyMs());
  }
}

void HayesDialogue::Advance(std::uint32_t now) {
  lines_.StartTick();
  switch (phase_) {
    case Phase::Closed:
    case Phase::Idle:
    case Phase::CarrierLost:  // the port may still be the link's until the call is given up
      break;
    case Phase::Connected:
      // The line is watched while the call is up, whether the link uses it or not.
      channel_.Watch();
      if (channel_.CarrierLost()) {
        phase_ = Phase::CarrierLost;
        Note("modem: the far end hung up");
        Post(CallEventKind::Dropped, call_, CallDropCause::FarEndHungUp);
      }
      break;
    case Phase::WaitChannel:
    case Phase::DtrDropped:
    case Phase::GuardBefore:
      AdvanceHangUp(now);
      break;
    default:
      ReadLines(now);
      if (phase_ == Phase::Escaping && CarrierOff()) {
        SendHangUp(now);  // the call is gone: the modem is in command mode
      } else if (Expired(now)) {
        OnResult(nullptr, now);
      }
      break;
  }
  if (dialWaiting_ && (phase_ == Phase::Idle || phase_ == Phase::Closed)) {
    dialWaiting_ = false;
    StartDial(now);
  }
}

void HayesDialogue::ReadLines(std::uint32_t now) {
  char line[HayesLines::kLineCapacity];
  while (lines_.Next(port_, now, phase_ == Phase::Escaping, line)) OnResult(line, now);
}

// A result line of the modem, or nullptr when the phase's time ran out.
void HayesDialogue::OnResult(const char* line, std::uint32_t now) {
  const HayesResultLine parsed = ParseHayesResult(line, dialect_);
  const HayesResult result = parsed.result;
  if (line != nullptr && result == HayesResult::None) return;  // not a result
  switch (phase_) {
    case Phase::Checking:
    case Phase::SettingUp:
      OnSetUpResult(result, now);
      break;
    case Phase::Dialling:
      OnDialResult(parsed, now);
      break;
    case Phase::BusyTone:
      if (line == nullptr) CallDown(CallDropCause::Busy);
      break;
    case Phase::DtrDropped:
      if (result == HayesResult::Ok || result == HayesResult::NoCarrier) hangUpConfirmed_ = true;
      break;
    case Phase::Escaping:
      if (result == HayesResult::Ok || result == HayesResult::NoCarrier) {
        SendHangUp(now);
      } else if (line == nullptr) {
        GiveUpHangUp();  // still online, or gone silent: the hang-up would be data
      }
      break;
    case Phase::AbortingDial:
      SendHangUp(now);
      break;
    case Phase::HangingUp:
      // A modem that stopped answering is in command mode all the same.
      if (line == nullptr || result == HayesResult::Ok || result == HayesResult::Error ||
          result == HayesResult::NoCarrier) {
        FinishHangUp();
      }
      break;
    default:
      break;
  }
}

// The check and the set-up commands: each must answer OK. A silent modem is
// asked again, or taken for a quiet one (Q1 in its stored profile, which the
// reset brings back) until the last command, which carries Q0.
void HayesDialogue::OnSetUpResult(HayesResult result, std::uint32_t now) {
  const bool silent = result == HayesResult::None;
  if (result == HayesResult::Connect) {
    SetUpStartedACall(now);
    return;
  }
  if (phase_ == Phase::Checking) {
    if (result == HayesResult::Error) {
      FailSetUp(dialect_.check);
    } else if (result == HayesResult::Ok || tries_ >= dialect_.checkTries) {
      setUpStep_ = 0;
      SendSetUpCommand(now);
    } else if (silent) {
      SendCheck(now);
    }
    return;
  }
  const bool last = setUpStep_ == 1;
  if (result == HayesResult::Error) {
    FailSetUp(SetUpCommand());
  } else if (result == HayesResult::Ok || (silent && !last)) {
    if (last) {
      SendDial(now);
    } else {
      ++setUpStep_;
      SendSetUpCommand(now);
    }
  } else if (silent) {
    // No modem answering on the port: no call is placed.
    FailSetUp(nullptr);
  }
}

void HayesDialogue::OnDialResult(const HayesResultLine& parsed, std::uint32_t now) {
  switch (parsed.result) {
    case HayesResult::None:  // no result in time: a key press ends the dialling
      Send(dialect_.abortDial);
      Post(CallEventKind::NoAnswer, call_);
      CallDown(CallDropCause::NoAnswer);
      return;
    case HayesResult::Connect: {
      rate_ = parsed.rate;
      phase_ = Phase::Connected;
      channel_.Hand();
      CallEvent event;
      event.kind = CallEventKind::Connected;
      event.call = call_;
      event.channel = &channel_;
      // A CONNECT without a rate leaves the rate unknown.
      event.rateKnown = rate_ != 0;
      event.rate = rate_;
      events_.Post(event);
      return;
    }
    case HayesResult::Busy:
      // Shown for a moment as busy, then reported down as busy.
      Post(CallEventKind::Busy, call_);
      Enter(Phase::BusyTone, now, times_.busyTone);
      return;
    case HayesResult::NoDialtone:
      CallDown(CallDropCause::NoDialTone);
      return;
    case HayesResult::NoAnswer:
      Post(CallEventKind::NoAnswer, call_);
      CallDown(CallDropCause::NoAnswer);
      return;
    case HayesResult::NoCarrier:
      CallDown(CallDropCause::NoAnswer);
      return;
    case HayesResult::Error:
      CallDown(CallDropCause::Unavailable);
      return;
    case HayesResult::Ring:  // an incoming call meanwhile: the dial goes on
    case HayesResult::Ok:
      return;
  }
}

bool HayesDialogue::Expired(std::uint32_t now) const {
  return Reached(now, deadline_);
}

void HayesDialogue::StartDial(std::uint32_t now) {
  if (!OpenPort()) {
    Post(CallEventKind::NotPlaced, call_);
    callActive_ = false;
    return;
  }
  port_.SetDtr(true);
  port_.FlushAndPurge();
  lines_.Reset();
  tries_ = 0;
  // A modem that is off holds DSR and CTS low: no need to wait for its silence.
  if (port_.ModemReady() == 0) {
    Note("modem not ready: DSR and CTS off");
    Post(CallEventKind::NotPlaced, call_);
    callActive_ = false;
    ClosePortIfUnused();
    return;
  }
  SendCheck(now);
}

void HayesDialogue::SendCheck(std::uint32_t now) {
  ++tries_;
  char command[kHayesCommandCapacity + 2];
  std::snprintf(command, sizeof command, "%s\r", dialect_.check);
  Send(command);
  Enter(Phase::Checking, now, times_.commandAnswer);
}

const char* HayesDialogue::SetUpCommand() const {
  return setUpStep_ == 0 ? dialect_.reset : profile_;
}

void HayesDialogue::SendSetUpCommand(std::uint32_t now) {
  char command[kHayesCommandCapacity + 2];
  std::snprintf(command, sizeof command, "%s\r", SetUpCommand());
  Send(command);
  Enter(Phase::SettingUp, now, times_.commandAnswer);
}

void HayesDialogue::SendDial(std::uint32_t now) {
  Post(CallEventKind::Placed, call_);
  Post(CallEventKind::Dialling, call_);
  char command[sizeof number_ + 16];
  std::snprintf(command, sizeof command, "%s%c%s\r", dialect_.dialPrefix,
                pulse_ ? dialect_.pulseLetter : dialect_.toneLetter, number_);
  Send(command);
  Enter(Phase::Dialling, now, times_.dialAnswer);
}

// The call is not placed; `refused` names the command the modem answered
// ERROR to, null when it did not answer at all.
void HayesDialogue::FailSetUp(const char* refused) {
  Post(CallEventKind::NotPlaced, call_);
  if (refused != nullptr) {
    char note[kHayesCommandCapacity + 32];
    std::snprintf(note, sizeof note, "modem refused %s", refused);
    Note(note);
    CallEvent event;
    event.kind = CallEventKind::CommandRefused;
    event.call = call_;
    std::snprintf(event.command, sizeof event.command, "%s", refused);
    events_.Post(event);
  } else {
    Note("modem does not answer");
  }
  callActive_ = false;
  phase_ = Phase::Idle;
  ClosePortIfUnused();
}

// The set-up connected somewhere (a dial or an answer in its commands): no
// call of ours is placed, and the one it started is hung up.
void HayesDialogue::SetUpStartedACall(std::uint32_t now) {
  Note("modem: the set-up started a call; hanging it up");
  Post(CallEventKind::NotPlaced, call_);
  callEnding_ = true;
  endingCall_ = call_;
  hangUpConfirmed_ = false;
  DropDtr(now);
}

void HayesDialogue::CallDown(CallDropCause cause) {
  phase_ = Phase::Idle;
  Post(CallEventKind::Dropped, call_, cause);
}

bool HayesDialogue::OpenPort() {
  if (phase_ != Phase::Closed && std::strcmp(openPort_, heldPort_) == 0) return true;
  if (phase_ != Phase::Closed) port_.Close();
  phase_ = Phase::Closed;
  openPort_[0] = '\0';
  if (heldPort_[0] == '\0') return false;
  DeviceOutcome outcome = port_.Open(heldPort_);
  if (outcome != DeviceOutcome::Ok) return NoteRefusal(heldPort_, outcome);
  outcome = port_.ApplyLineSettings();
  if (outcome == DeviceOutcome::Ok) outcome = port_.ApplyTimeouts(kHayesCommandTimeouts);
  if (outcome != DeviceOutcome::Ok) {
    port_.Close();
    return NoteRefusal(heldPort_, outcome);
  }
  std::snprintf(openPort_, sizeof openPort_, "%s", heldPort_);
  phase_ = Phase::Idle;
  return true;
}

// The line log's "open COM3: busy"; false, for OpenPort to give.
bool HayesDialogue::NoteRefusal(const char* portName, DeviceOutcome outcome) {
  char line[kHayesPortNameCapacity + 64];
  FormatDeviceRefusal(line, sizeof line, portName, outcome, port_.LastSystemError());
  Note(line);
  return false;
}

void HayesDialogue::ClosePortIfUnused() {
  if (heldCall_ != 0 || phase_ != Phase::Idle || dialWaiting_) return;
  port_.Close();
  openPort_[0] = '\0';
  phase_ = Phase::Closed;
}

bool HayesDialogue::Send(const char* text) {
  if (log_ != nullptr && text[0] != '\0' && std::strcmp(text, "\r") != 0) {
    char note[kHayesCommandCapacity + 16];
    std::snprintf(note, sizeof note, "modem <- %s", text);
    const std::size_t length = std::strlen(note);
    if (length > 0 && note[length - 1] == '\r') note[length - 1] = '\0';
    log_->Event(note);
  }
  lastSent_ = clock_.SteadyMs();
  return port_.Write(reinterpret_cast<const std::uint8_t*>(text),
                     static_cast<std::uint32_t>(std::strlen(text)));
}

void HayesDialogue::Note(const char* text) {
  if (log_ != nullptr) log_->Event(text);
}

void HayesDialogue::Post(CallEventKind kind, std::uint32_t call, CallDropCause cause) {
  CallEvent event;
  event.kind = kind;
  event.call = call;
  event.cause = cause;
  events_.Post(event);
}

void HayesDialogue::Enter(Phase phase, std::uint32_t now, std::uint32_t timeout) {
  phase_ = phase;
  deadline_ = now + timeout;
}
