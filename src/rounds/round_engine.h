// The round: for each checked site in turn, dial, open the session, wait
// until each of the session start's reads has answered or failed, end the
// session, hang up, go on. A state machine driven by the events of the call
// and the session and by a tick; it acts through a RoundLine and tells a
// RoundObserver. It never opens a line the operator holds: a round that is
// due while the operator has a link of their own waits. Single-threaded: the
// program runs it on the interface thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/clock.h"
#include "link/request_kind.h"
#include "rounds/round_line.h"
#include "rounds/round_result.h"
#include "rounds/site.h"

struct RoundSettings {
  int everyHours = 0;    // a round every N hours while the program runs; 0: none
  int retryMinutes = 5;  // the pause before a busy or unanswered site is called again
  int retries = 3;       // how many times it is called again
};

// Limits on each step, so that a call that never reports cannot hold a round.
struct RoundLimits {
  std::uint32_t dialMs = 120000;
  std::uint32_t sessionMs = 30000;
  std::uint32_t readsMs = 60000;
};

enum class RoundPhase : std::uint8_t {
  Idle,
  WaitingForLine,  // due, the operator has a link of their own
  Dialling,
  OpeningSession,
  Reading,
  Pausing,  // only retries are left and none is due yet
};

class RoundEngine {
 public:
  RoundEngine(RoundLine& line, RoundObserver& observer, Clock& clock)
      : line_(line), observer_(observer), clock_(clock) {}

  // The book; not while a round runs (false). Results of sites whose name
  // is kept stay with them; a new site starts checked.
  bool SetSites(const std::vector<Site>& sites);
  const std::vector<Site>& Sites() const { return sites_; }
  void SetChecked(std::size_t site, bool checked);
  bool Checked(std::size_t site) const { return site < checked_.size() && checked_[site]; }
  const SiteResult& Result(std::size_t site) const { return results_[site]; }
  void SetSettings(const RoundSettings& settings);
  const RoundSettings& Settings() const { return settings_; }
  void SetLimits(const RoundLimits& limits) { limits_ = limits; }

  RoundPhase Phase() const { return phase_; }
  bool Running() const { return phase_ != RoundPhase::Idle; }
  // The attempt of the call being made (from 1), 0 when none.
  int CurrentAttempt() const { return InCall() ? turn_.attempts : 0; }
  // The site whose call is being made, or -1.
  int CurrentSite() const { return InCall() ? static_cast<int>(current_) : -1; }
  // A call of the round is placed or up: the link is the round's.
  bool InCall() const;
  // The site was checked for the round that runs or ran last.
  bool InLastRound(std::size_t site) const;

  // "Начать обход": a round of the checked sites; false when one runs or
  // none is checked. `operatorLinkOpen`: the round waits for it.
  bool Start(bool operatorLinkOpen);
  // "Остановить": ends the session and hangs up first.
  void Stop();
  // "Остаться на связи", or an operator command during the round's session:
  // the round stops and leaves the call and the session as they are.
  void TakeOver();
  void OperatorCommand();
  // The program closes: hangs up first, nothing more is started.
  void Close();

  // The dialler's events for the round's call.
  void CallConnected(std::uint32_t rate);
  void CallEnded(CallEnd end);
  // The session's events.
  void SessionOpened();
  void SessionRefused();  // the controller did not answer at the address
  void MeasurementsRead(const Measurements& values);
  void PowerStatusRead(const PowerStatus& status);
  void ReadAnswered(RequestKind kind);  // ReadRefs, ReadParameters, ReadFilterSettings
  void ReadFailed(RequestKind kind);
  void LinkLost() { CallEnded(CallEnd::Dropped); }

  // Time goes on: due retries and rounds, the limits of each step.
  void Tick(bool operatorLinkOpen);

 private:
  void NextSite(bool operatorLinkOpen);
  bool PickSite(std::size_t* site);
  void DialSite(std::size_t site);
  void EndTurn(RoundOutcome outcome);
  void LeaveCall(RoundOutcome outcome, bool hangUp);
  void EndRound(RoundEnd end);
  void ReadsMaybeDone();
  void ExpireStep();
  void MarkRead(RequestKind kind, bool answered);
  std::uint32_t Since(std::uint32_t then) const { return clock_.SteadyMs() - then; }

  RoundLine& line_;
  RoundObserver& observer_;
  Clock& clock_;
  RoundSettings settings_;
  RoundLimits limits_;
  std::vector<Site> sites_;
  std::vector<bool> checked_;
  std::vector<SiteResult> results_;

  // The round in progress.
  enum class Turn : std::uint8_t { NotInRound, Untried, RetryDue, Finished };
  std::vector<Turn> turns_;
  std::vector<std::uint32_t> retryAt_;
  std::vector<int> attempts_;
  std::uint32_t dialGeneration_ = 0;
  bool closed_ = false;
  RoundPhase phase_ = RoundPhase::Idle;
  std::size_t current_ = 0;
  std::uint32_t stepStarted_ = 0;
  SiteResult turn_;
  std::uint8_t readsAnswered_ = 0;  // bits by kind, of the five reads
  std::uint8_t readsFailed_ = 0;
  bool sessionUp_ = false;
  // The periodic round.
  bool scheduled_ = false;
  std::uint32_t scheduleFrom_ = 0;
};

// The five reads of the session start, each once.
bool IsSessionStartRead(RequestKind kind);
