// The hang-up of a modem call, the part of the dialogue that ends it: the
// channel given back, DTR dropped, the guarded escape and the hang-up
// command, or the port closed when nothing confirms it.
#include "hayes/hayes_dialogue.h"

namespace {

// The steps of the hang-up at the end of the program.
constexpr std::uint32_t kShutdownStepMs = 20;

// Wrap-safe: `now` is at or past `deadline`.
bool Reached(std::uint32_t now, std::uint32_t deadline) {
  return static_cast<std::int32_t>(now - deadline) >= 0;
}

}  // namespace

void HayesDialogue::HangUp(std::uint32_t call) {
  if (call != 0 && call == call_ && callActive_ && !callEnding_) BeginHangUp(clock_.SteadyMs());
  if (call != 0 && call == heldCall_) heldCall_ = 0;
  ClosePortIfUnused();
}

void HayesDialogue::Finish() {
  if (heldCall_ != 0) HangUp(heldCall_);
  const std::uint32_t start = clock_.SteadyMs();
  while (phase_ != Phase::Closed && phase_ != Phase::Idle &&
         !Reached(clock_.SteadyMs(), start + times_.shutdownLimit)) {
    clock_.Pause(kShutdownStepMs, nullptr);
    Advance(clock_.SteadyMs());
  }
  if (phase_ != Phase::Closed && phase_ != Phase::Idle)
    Note("modem hang-up not finished at the end");
  if (phase_ == Phase::DtrDropped) port_.SetDtr(true);
  dialWaiting_ = false;
  callActive_ = false;
  channel_.Close();
  port_.Close();
  openPort_[0] = '\0';
  phase_ = Phase::Closed;
  events_.Clear();
}

// The hang-up's steps before the escape is sent.
void HayesDialogue::AdvanceHangUp(std::uint32_t now) {
  if (phase_ == Phase::WaitChannel) {
    if (!channel_.IsOpen() || Expired(now)) {
      TakePortBack();
      DropDtr(now);
    }
    return;
  }
  if (phase_ == Phase::DtrDropped) {
    ReadLines(now);
    if (CarrierOff()) hangUpConfirmed_ = true;
    if (!Expired(now)) return;
    port_.SetDtr(true);
    if (hangUpConfirmed_) {
      Note("modem: DTR dropped, call ended");
      FinishHangUp();
    } else {
      StartEscape(now);
    }
    return;
  }
  if (Expired(now)) {  // the guard before the escape
    Send(dialect_.escape);
    lines_.EscapeSent(now + times_.escapeAnswerAfter);
    Enter(Phase::Escaping, now, times_.escapeGuard + times_.escapeAnswer);
  }
}

// DCD off on a port that showed it on during the call.
bool HayesDialogue::CarrierOff() {
  return channel_.CarrierSeen() && port_.CarrierDetect() == 0;
}

void HayesDialogue::BeginHangUp(std::uint32_t now) {
  callEnding_ = true;
  if (dialWaiting_) {
    // Placed while an earlier hang-up runs, so never started: it ends at once.
    dialWaiting_ = false;
    callActive_ = false;
    Post(CallEventKind::Ended, call_);
    return;
  }
  endingCall_ = call_;
  hangUpConfirmed_ = false;
  switch (phase_) {
    case Phase::Connected:
      Enter(Phase::WaitChannel, now, times_.channelRelease);
      break;
    case Phase::CarrierLost:
      // The modem said NO CARRIER or the carrier went: it is in command mode.
      TakePortBack();
      SendHangUp(now);
      break;
    case Phase::Dialling:
      Send(dialect_.abortDial);
      Enter(Phase::AbortingDial, now, times_.commandAnswer);
      break;
    default:  // setting the modem up, or the call already down
      SendHangUp(now);
      break;
  }
}

void HayesDialogue::TakePortBack() {
  channel_.Close();
  port_.ApplyTimeouts(kHayesCommandTimeouts);
  port_.FlushAndPurge();
  lines_.Reset();
}

// With &D2 the modem ends the call when DTR drops; a port that cannot drop
// it goes to the escape at once.
void HayesDialogue::DropDtr(std::uint32_t now) {
  if (dialect_.dropDtrFirst && port_.SetDtr(false)) {
    Enter(Phase::DtrDropped, now, times_.dtrDrop);
  } else {
    StartEscape(now);
  }
}

// The escape only after a guard time without data from this side.
void HayesDialogue::StartEscape(std::uint32_t now) {
  std::uint32_t quietAt = channel_.LastWriteMs() + times_.escapeGuard;
  const std::uint32_t ownQuietAt = lastSent_ + times_.escapeGuard;  // a set-up command
  if (Reached(ownQuietAt, quietAt)) quietAt = ownQuietAt;
  if (Reached(now, quietAt)) quietAt = now;
  phase_ = Phase::GuardBefore;
  deadline_ = quietAt;
}

void HayesDialogue::SendHangUp(std::uint32_t now) {
  char command[kHayesCommandCapacity + 2];
  std::snprintf(command, sizeof command, "%s\r", dialect_.hangUp);
  Send(command);
  Enter(Phase::HangingUp, now, times_.commandAnswer);
}

void HayesDialogue::FinishHangUp() {
  phase_ = Phase::Idle;
  Post(CallEventKind::Ended, endingCall_);
  if (!dialWaiting_) callActive_ = false;
  ClosePortIfUnused();
}

// Neither OK nor a carrier drop: the modem may still be online, so no
// hang-up command. Closing the port drops DTR, the last means there is.
void HayesDialogue::GiveUpHangUp() {
  Note("modem hang-up not confirmed: no OK to the escape, no carrier drop; port closed");
  port_.Close();
  openPort_[0] = '\0';
  phase_ = Phase::Closed;
  CallEvent event;
  event.kind = CallEventKind::Ended;
  event.call = endingCall_;
  event.hangUpConfirmed = false;
  events_.Post(event);
  if (!dialWaiting_) callActive_ = false;
}
