/*
 * Steps through a round by phases: each event from the call or the session is accepted only in the
 * phase that expects it, and ignored otherwise. NextSite picks and dials a site, the events lead
 * it through the session to the reads, and LeaveCall with EndTurn stores the result and returns to
 * Pausing. From there the next Tick calls NextSite again, until no site is untried or due for a
 * retry. The vectors for sites, checks, results, turns, retry times and attempts share one index
 * and must keep equal lengths.
 */
#include "rounds/round_engine.h"

namespace {

constexpr std::uint32_t kMsPerMinute = 60u * 1000u;
constexpr std::uint32_t kMsPerHour = 60u * kMsPerMinute;
constexpr int kMaxEveryHours = 24 * 7;
constexpr int kMaxRetryMinutes = 24 * 60;
constexpr int kMaxRetries = 20;

// The bit of each of the session start's five reads; 0 for any other kind.
std::uint8_t ReadBit(RequestKind kind) {
  switch (kind) {
    case RequestKind::ReadMeasurements:
      return 1u << 0;
    case RequestKind::ReadRefs:
      return 1u << 1;
    case RequestKind::ReadPowerStatus:
      return 1u << 2;
    case RequestKind::ReadParameters:
      return 1u << 3;
    case RequestKind::ReadFilterSettings:
      return 1u << 4;
    case RequestKind::RemoteConnect:
    case RequestKind::WritePaRefs:
    case RequestKind::WriteQaRefs:
    case RequestKind::WriteQmRefs:
    case RequestKind::WriteRegime:
    case RequestKind::SvrlStepUp:
    case RequestKind::SvrlStepDown:
    case RequestKind::WriteValve:
    case RequestKind::WriteParameters:
    case RequestKind::WriteFilterSwitch:
    case RequestKind::WriteFilterSettings:
      return 0;
  }
  return 0;
}
// The five bits of ReadBit together; a new read at session start needs a bit there and here.
constexpr std::uint8_t kAllReads = 0x1F;

int Clamped(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

RoundOutcome OutcomeOfUnconnectedCall(CallEnd end) {
  switch (end) {
    case CallEnd::Busy:
      return RoundOutcome::Busy;
    case CallEnd::NoAnswer:
      return RoundOutcome::NoAnswer;
    case CallEnd::NoDialTone:
      return RoundOutcome::NoDialTone;
    case CallEnd::Refused:
      return RoundOutcome::LineUnavailable;
    case CallEnd::Dropped:
      return RoundOutcome::NoAnswer;  // no carrier before the connection
  }
  return RoundOutcome::LineUnavailable;
}

}  // namespace

bool IsSessionStartRead(RequestKind kind) {
  return ReadBit(kind) != 0;
}

bool RoundEngine::SetSites(const std::vector<Site>& sites) {
  if (Running()) return false;
  std::vector<bool> checked(sites.size(), true);
  std::vector<SiteResult> results(sites.size());
  // Results and checks follow a site by name, not by position, so the book may be reordered. They
  // are collected in new vectors because the old sites are still needed for the comparison. Where
  // the old book holds a name twice, its last entry wins.
  for (std::size_t k = 0; k < sites.size(); ++k) {
    for (std::size_t old = 0; old < sites_.size(); ++old) {
      if (sites_[old].name != sites[k].name) continue;
      checked[k] = checked_[old];
      results[k] = results_[old];
    }
  }
  sites_ = sites;
  checked_ = checked;
  results_ = results;
  // Clearing the turns also makes InLastRound false for each site until the next round.
  turns_.assign(sites.size(), Turn::NotInRound);
  retryAt_.assign(sites.size(), 0);
  attempts_.assign(sites.size(), 0);
  return true;
}

void RoundEngine::SetChecked(std::size_t site, bool checked) {
  if (site < checked_.size()) checked_[site] = checked;
}

void RoundEngine::SetSettings(const RoundSettings& settings) {
  settings_.everyHours = Clamped(settings.everyHours, 0, kMaxEveryHours);
  settings_.retryMinutes = Clamped(settings.retryMinutes, 0, kMaxRetryMinutes);
  settings_.retries = Clamped(settings.retries, 0, kMaxRetries);
  // The period starts counting when the schedule is switched on. Changing it from 8 to 12 hours
  // keeps the old starting point, so the next round comes 12 hours after that, not after the
  // change.
  if (!scheduled_ && settings_.everyHours > 0) scheduleFrom_ = clock_.SteadyMs();
  scheduled_ = settings_.everyHours > 0;
}

bool RoundEngine::InCall() const {
  return phase_ == RoundPhase::Dialling || phase_ == RoundPhase::OpeningSession ||
         phase_ == RoundPhase::Reading;
}

bool RoundEngine::Start(bool operatorLinkOpen) {
  if (closed_ || Running()) return false;
  bool any = false;
  for (std::size_t k = 0; k < sites_.size(); ++k) any = any || checked_[k];
  if (!any) return false;
  // A round started by hand also restarts the period. When no site is checked this line is not
  // reached, so a due round stays due and starts on the first tick after a site is checked.
  scheduleFrom_ = clock_.SteadyMs();
  for (std::size_t k = 0; k < sites_.size(); ++k) {
    turns_[k] = checked_[k] ? Turn::Untried : Turn::NotInRound;
    attempts_[k] = 0;
    if (checked_[k]) results_[k] = SiteResult{};
  }
  // The phase leaves Idle before the observer is told, so Running() is already true inside
  // RoundStarted.
  phase_ = RoundPhase::Pausing;
  observer_.RoundStarted();
  NextSite(operatorLinkOpen);
  return true;
}

bool RoundEngine::InLastRound(std::size_t site) const {
  return site < turns_.size() && turns_[site] != Turn::NotInRound;
}

// A retry whose pause is over comes first, then the next site not yet tried.
bool RoundEngine::PickSite(std::size_t* site) {
  for (std::size_t k = 0; k < sites_.size(); ++k) {
    // The signed difference survives the wrap of the 32-bit clock: with a due time of 0xFFFFFFF0
    // and a clock of 0x10 it is 32, so the retry is due. This works while the two are less than
    // 2^31 ms apart, about 24 days; the longest pause allowed is one day.
    if (turns_[k] == Turn::RetryDue &&
        static_cast<std::int32_t>(clock_.SteadyMs() - retryAt_[k]) >= 0) {
      *site = k;
      return true;
    }
  }
  for (std::size_t k = 0; k < sites_.size(); ++k) {
    if (turns_[k] == Turn::Untried) {
      *site = k;
      return true;
    }
  }
  return false;
}

void RoundEngine::NextSite(bool operatorLinkOpen) {
  std::size_t site = 0;
  if (PickSite(&site)) {
    // The site is not reserved while waiting: each tick picks again. The observer is told once on
    // entering the wait and once on leaving it.
    if (operatorLinkOpen) {
      if (phase_ != RoundPhase::WaitingForLine) observer_.WaitingForLine(true);
      phase_ = RoundPhase::WaitingForLine;
      return;
    }
    if (phase_ == RoundPhase::WaitingForLine) observer_.WaitingForLine(false);
    DialSite(site);
    return;
  }
  // Nothing can be dialled now, but a retry still in its pause keeps the round alive.
  for (const Turn turn : turns_) {
    if (turn == Turn::RetryDue) {
      phase_ = RoundPhase::Pausing;
      return;
    }
  }
  EndRound(RoundEnd::Completed);
}

void RoundEngine::DialSite(std::size_t site) {
  current_ = site;
  turn_ = SiteResult{};
  turn_.attempts = ++attempts_[site];
  readsAnswered_ = readsFailed_ = 0;
  sessionUp_ = false;
  phase_ = RoundPhase::Dialling;
  stepStarted_ = clock_.SteadyMs();
  observer_.SiteDialled(site, turn_.attempts);
  const std::uint32_t generation = ++dialGeneration_;
  // Dial may report back before it returns, and such an event may already have ended this turn or
  // led to another dial. A false result therefore counts only while the phase and the generation
  // still belong to this call; otherwise the turn would be ended twice.
  if (!line_.Dial(sites_[site]) && phase_ == RoundPhase::Dialling &&
      dialGeneration_ == generation) {
    LeaveCall(RoundOutcome::LineUnavailable, true);
  }
}

void RoundEngine::LeaveCall(RoundOutcome outcome, bool hangUp) {
  if (hangUp) {
    // The session is ended while the line is still up, so this comes before hanging up. Without
    // `hangUp` both are left standing for the operator.
    if (sessionUp_) line_.EndSession();
    line_.HangUp();
  }
  sessionUp_ = false;
  EndTurn(outcome);
}

void RoundEngine::EndTurn(RoundOutcome outcome) {
  turn_.outcome = outcome;
  turn_.time = clock_.Now();
  // The first call is not a retry: with 3 retries, attempts 1 to 3 may be followed by another and
  // the fourth is the last.
  const bool retry = IsRetried(outcome) && turn_.attempts <= settings_.retries;
  turns_[current_] = retry ? Turn::RetryDue : Turn::Finished;
  retryAt_[current_] =
      clock_.SteadyMs() + static_cast<std::uint32_t>(settings_.retryMinutes) * kMsPerMinute;
  results_[current_] = turn_;
  phase_ = RoundPhase::Pausing;  // the next tick goes on
  observer_.SiteFinished(current_, turn_, retry);
}

void RoundEngine::EndRound(RoundEnd end) {
  // Idle is set first, so that Running() is false by the time the observer hears of the end.
  phase_ = RoundPhase::Idle;
  observer_.RoundEnded(end);
}

void RoundEngine::Stop() {
  if (!Running()) return;
  // A round that is waiting or pausing has no call to leave and simply ends.
  if (InCall()) LeaveCall(RoundOutcome::Stopped, true);
  EndRound(RoundEnd::Stopped);
}

void RoundEngine::TakeOver() {
  if (!Running()) return;
  if (InCall()) LeaveCall(RoundOutcome::TakenOver, false);
  EndRound(RoundEnd::TakenOver);
}

void RoundEngine::OperatorCommand() {
  // While dialling there is no session for a command to use, so the round goes on.
  if (phase_ == RoundPhase::OpeningSession || phase_ == RoundPhase::Reading) TakeOver();
}

void RoundEngine::Close() {
  // Set before the observer is called, so that a Start from within its callbacks is refused.
  closed_ = true;
  if (!Running()) return;
  if (InCall()) LeaveCall(RoundOutcome::Stopped, true);
  EndRound(RoundEnd::Closed);
}

void RoundEngine::CallConnected(std::uint32_t rate) {
  if (phase_ != RoundPhase::Dialling) return;
  turn_.rate = rate;
  phase_ = RoundPhase::OpeningSession;
  // Each step has its own limit, so the time is taken anew at every change of step, here before
  // OpenSession, which may report at once.
  stepStarted_ = clock_.SteadyMs();
  line_.OpenSession(sites_[current_].address);
}

void RoundEngine::CallEnded(CallEnd end) {
  if (phase_ == RoundPhase::Dialling) {
    LeaveCall(OutcomeOfUnconnectedCall(end), true);
  } else if (phase_ == RoundPhase::OpeningSession || phase_ == RoundPhase::Reading) {
    sessionUp_ = false;  // nothing to end on a lost call
    LeaveCall(RoundOutcome::CutOff, true);
  }
}

void RoundEngine::SessionOpened() {
  if (phase_ != RoundPhase::OpeningSession) return;
  sessionUp_ = true;
  phase_ = RoundPhase::Reading;
  stepStarted_ = clock_.SteadyMs();
}

void RoundEngine::SessionRefused() {
  if (phase_ == RoundPhase::OpeningSession) LeaveCall(RoundOutcome::NoSession, true);
}

void RoundEngine::MeasurementsRead(const Measurements& values) {
  if (phase_ != RoundPhase::Reading || (readsAnswered_ & ReadBit(RequestKind::ReadMeasurements)))
    return;
  // The values go into the turn before MarkRead, because the fifth read ends the turn and copies
  // it to the results. A repeated answer is ignored, so the first values stay.
  turn_.measured = true;
  turn_.values = values;
  MarkRead(RequestKind::ReadMeasurements, true);
}

void RoundEngine::PowerStatusRead(const PowerStatus& status) {
  if (phase_ != RoundPhase::Reading || (readsAnswered_ & ReadBit(RequestKind::ReadPowerStatus)))
    return;
  turn_.powerRead = true;
  turn_.power = status;
  MarkRead(RequestKind::ReadPowerStatus, true);
}

void RoundEngine::ReadAnswered(RequestKind kind) {
  if (phase_ == RoundPhase::Reading) MarkRead(kind, true);
}

void RoundEngine::ReadFailed(RequestKind kind) {
  if (phase_ == RoundPhase::Reading) MarkRead(kind, false);
}

void RoundEngine::MarkRead(RequestKind kind, bool answered) {
  const std::uint8_t bit = ReadBit(kind);
  // A failure followed by a late answer stays a failure. A kind that is not a session start read
  // has bit 0 and passes through without changing anything.
  if ((readsAnswered_ | readsFailed_) & bit) return;  // the first of each kind counts
  (answered ? readsAnswered_ : readsFailed_) |= bit;
  if ((readsAnswered_ | readsFailed_) == kAllReads) {
    // One failed read is enough for CutOff: four answers give 0x0F, a failure of the fifth adds
    // 0x10, and the union is complete but not clean. Values already read stay in the result.
    LeaveCall(readsFailed_ == 0 ? RoundOutcome::Done : RoundOutcome::CutOff, true);
  }
}

void RoundEngine::ExpireStep() {
  // Unsigned subtraction gives the right elapsed time across a wrap of the clock. The limit for
  // reading covers all the reads together, counted from the opening of the session.
  const std::uint32_t elapsed = Since(stepStarted_);
  if (phase_ == RoundPhase::Dialling && elapsed >= limits_.dialMs) {
    LeaveCall(RoundOutcome::NoAnswer, true);
  } else if (phase_ == RoundPhase::OpeningSession && elapsed >= limits_.sessionMs) {
    LeaveCall(RoundOutcome::NoSession, true);
  } else if (phase_ == RoundPhase::Reading && elapsed >= limits_.readsMs) {
    LeaveCall(RoundOutcome::CutOff, true);
  }
}

void RoundEngine::Tick(bool operatorLinkOpen) {
  if (closed_) return;
  switch (phase_) {
    case RoundPhase::Idle:
      // The longest period, 168 hours, is 604800000 ms and fits the 32-bit clock.
      if (scheduled_ &&
          Since(scheduleFrom_) >= static_cast<std::uint32_t>(settings_.everyHours) * kMsPerHour) {
        Start(operatorLinkOpen);
      }
      return;
    case RoundPhase::WaitingForLine:
    case RoundPhase::Pausing:
      NextSite(operatorLinkOpen);
      return;
    case RoundPhase::Dialling:
    case RoundPhase::OpeningSession:
    case RoundPhase::Reading:
      ExpireStep();
      return;
  }
}
