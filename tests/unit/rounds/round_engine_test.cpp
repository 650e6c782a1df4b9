// The round's state machine over a fake line that plays a fleet: what each
// site does at each call, what the round did on the line, and how it ended.
#include "rounds/round_engine.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fakes/virtual_clock.h"

namespace {

// What a site does when it is called.
enum class Plays {
  Answers,
  Busy,
  NoAnswer,
  NoDialTone,
  Refused,
  CannotDial,    // Dial refuses at once
  NeverReports,  // the dialler says nothing
  NoSession,     // the controller does not answer at the address
  SilentReads,   // answers the session, then no read
  DropsMidRead,  // two reads, then the call is lost
  FailedRead,    // the third read fails
  FailureCode,
  MainsLost,
};

// The fake plays both sides the engine talks to: it is the line the engine drives and the observer
// the engine reports to. It never calls back from inside Dial or OpenSession. Every answer goes
// into `pending`, and Rig::Step hands it over later, so the engine has returned from its own call
// before the result reaches it.
class FleetLine final : public RoundLine, public RoundObserver {
 public:
  // A site with no entry, or an empty one, simply answers.
  std::map<std::string, std::vector<Plays>> fleet;  // by site name, by attempt
  std::vector<std::string> log;                     // what the round did
  std::vector<RoundEnd> ends;
  std::deque<std::function<void(RoundEngine&)>> pending;
  std::map<std::string, int> calls;
  std::string calling;

  bool Dial(const Site& site) override {
    calling = site.name;
    log.push_back("dial " + site.name);
    const std::vector<Plays>& plays = fleet[site.name];
    const int attempt = calls[site.name]++;
    // The last play repeats for attempts past the end of the list: with {Busy, NoAnswer} the first
    // call is busy, and the fourth (attempt 3, held to index 1) is unanswered like the second and
    // third.
    current =
        plays.empty() ? Plays::Answers : plays[std::min<std::size_t>(attempt, plays.size() - 1)];
    switch (current) {
      case Plays::CannotDial:
        // No event is queued, so the false result is all the engine learns of this call.
        return false;
      case Plays::Busy:
        Later([](RoundEngine& e) { e.CallEnded(CallEnd::Busy); });
        break;
      case Plays::NoAnswer:
        Later([](RoundEngine& e) { e.CallEnded(CallEnd::NoAnswer); });
        break;
      case Plays::NoDialTone:
        Later([](RoundEngine& e) { e.CallEnded(CallEnd::NoDialTone); });
        break;
      case Plays::Refused:
        Later([](RoundEngine& e) { e.CallEnded(CallEnd::Refused); });
        break;
      case Plays::NeverReports:
        // With nothing queued, Step can only move the clock, so the round gets past this call by
        // the engine's own time limit alone.
        break;
      default:
        // The plays that differ only after the connection share this branch. The rate passed here
        // is the one a test later finds in the site's result.
        Later([](RoundEngine& e) { e.CallConnected(9600); });
        break;
    }
    return true;
  }
  void OpenSession(const std::string& address) override {
    log.push_back("open " + address);
    if (current == Plays::NoSession) {
      Later([](RoundEngine& e) { e.SessionRefused(); });
      return;
    }
    Later([](RoundEngine& e) { e.SessionOpened(); });
    // The session is open but no read is answered, so only passing time can end this call.
    if (current == Plays::SilentReads) return;
    Measurements values;
    values.p1 = 5.25f;
    values.failureCode = current == Plays::FailureCode ? 3 : 0;
    PowerStatus power;
    power.input = current == Plays::MainsLost ? 1 : 0;
    // The values are captured by copy, because the event runs after OpenSession has returned and
    // its locals are gone.
    Later([values](RoundEngine& e) { e.MeasurementsRead(values); });
    Later([](RoundEngine& e) { e.ReadAnswered(RequestKind::ReadRefs); });
    // The loss comes after the measurements and one more answer, so the power status never
    // arrives.
    if (current == Plays::DropsMidRead) {
      Later([](RoundEngine& e) { e.LinkLost(); });
      return;
    }
    if (current == Plays::FailedRead) {
      // Only this read fails. The answers for the two reads after it are still queued, so the
      // failure does not silence the line.
      Later([](RoundEngine& e) { e.ReadFailed(RequestKind::ReadPowerStatus); });
    } else {
      Later([power](RoundEngine& e) { e.PowerStatusRead(power); });
    }
    Later([](RoundEngine& e) { e.ReadAnswered(RequestKind::ReadParameters); });
    Later([](RoundEngine& e) { e.ReadAnswered(RequestKind::ReadFilterSettings); });
  }
  void EndSession() override { log.push_back("end"); }
  void HangUp() override { log.push_back("hangup"); }
  void RoundEnded(RoundEnd end) override { ends.push_back(end); }
  void SiteFinished(std::size_t site, const SiteResult& result, bool retryLater) override {
    finished.push_back({site, result.outcome, retryLater});
  }
  struct Finished {
    std::size_t site;
    RoundOutcome outcome;
    bool retryLater;
  };
  std::vector<Finished> finished;

 private:
  void Later(std::function<void(RoundEngine&)> event) { pending.push_back(std::move(event)); }
  // Set by Dial and read by OpenSession, so the session follows the same play as the call it runs
  // on.
  Plays current = Plays::Answers;
};

// Drives one engine over the fake line and a clock that moves only when told to. `engine` must
// stay declared after `clock` and `line`, since members are initialised in that order and it is
// built from both.
struct Rig {
  VirtualClock clock;
  FleetLine line;
  RoundEngine engine{line, line, clock};
  // Passed to every Tick that Step makes; true means the operator has a link of their own up.
  bool operatorLink = false;

  explicit Rig(std::vector<Site> sites, RoundSettings settings = {}) {
    engine.SetSites(sites);
    engine.SetSettings(settings);
  }
  // Delivers the next event the fake holds, or lets a second pass and ticks.
  void Step() {
    // Queued events go first and the clock stands still while there are any, so a time limit can
    // run out only when the fake has nothing left to say.
    if (!line.pending.empty()) {
      // Copied and removed before it runs, because handling it can make the engine dial or open a
      // session, which pushes new events into the same queue.
      auto event = line.pending.front();
      line.pending.pop_front();
      event(engine);
      return;
    }
    clock.nowMs += 1000;
    engine.Tick(operatorLink);
  }
  // Steps until the round ends or `limit` steps have gone.
  void Run(int limit = 100000) {
    // Reaching the limit is not reported here, so a test must check the engine's state afterwards.
    // If every step were a tick, 100000 steps would be nearly 28 hours of the fake clock.
    for (int k = 0; k < limit && engine.Running(); ++k) Step();
  }
  // Steps until `phase`, at most `limit` steps; false if it never came.
  bool RunTo(RoundPhase phase, int limit = 100000) {
    for (int k = 0; k < limit; ++k) {
      // The phase is looked at before each step, so the run stops at the first moment the phase
      // holds, with the events queued on entering it still undelivered.
      if (engine.Phase() == phase) return true;
      Step();
    }
    return engine.Phase() == phase;
  }
};

std::vector<Site> OneSite() {
  return {{"A", "1", "07", ""}};
}

struct OutcomeCase {
  Plays plays;
  RoundOutcome outcome;
  std::vector<std::string> log;
  bool alarm;
};

TEST(RoundEngine, EachWayASiteCanEndHangsUpAndGivesItsOutcome) {
  const std::vector<std::string> whole = {"dial A", "open 07", "end", "hangup"};
  // "end" is expected only where a session opened and the link still stands, while "hangup" closes
  // every case, even a refused Dial or a lost link. Each log holds a single dial, so none of these
  // outcomes leads to another call.
  const OutcomeCase cases[] = {
      {Plays::Answers, RoundOutcome::Done, whole, false},
      {Plays::FailureCode, RoundOutcome::Done, whole, true},
      {Plays::MainsLost, RoundOutcome::Done, whole, true},
      {Plays::NoDialTone, RoundOutcome::NoDialTone, {"dial A", "hangup"}, false},
      {Plays::Refused, RoundOutcome::LineUnavailable, {"dial A", "hangup"}, false},
      {Plays::CannotDial, RoundOutcome::LineUnavailable, {"dial A", "hangup"}, false},
      {Plays::NoSession, RoundOutcome::NoSession, {"dial A", "open 07", "hangup"}, false},
      {Plays::SilentReads, RoundOutcome::CutOff, whole, false},
      {Plays::FailedRead, RoundOutcome::CutOff, whole, false},
      {Plays::DropsMidRead, RoundOutcome::CutOff, {"dial A", "open 07", "hangup"}, false},
  };
  for (const OutcomeCase& c : cases) {
    Rig rig(OneSite());
    rig.line.fleet["A"] = {c.plays};
    ASSERT_TRUE(rig.engine.Start(false));
    rig.Run();
    const int at = static_cast<int>(c.plays);
    EXPECT_FALSE(rig.engine.Running()) << at;
    EXPECT_EQ(rig.engine.Result(0).outcome, c.outcome) << at;
    EXPECT_EQ(rig.line.log, c.log) << at;
    // Alarm() depends on what was read, not on the outcome: failure code 3 and a power input of 1
    // both raise it on sites that ended as Done.
    EXPECT_EQ(rig.engine.Result(0).Alarm(), c.alarm) << at;
    // A site that fails does not spoil the round, which still ends as Completed, and is reported
    // exactly once.
    EXPECT_EQ(rig.line.ends, std::vector<RoundEnd>{RoundEnd::Completed}) << at;
  }
}

TEST(RoundEngine, KeepsTheValuesThatCameBeforeACut) {
  Rig rig(OneSite());
  rig.line.fleet["A"] = {Plays::DropsMidRead};
  rig.engine.Start(false);
  rig.Run();
  const SiteResult& result = rig.engine.Result(0);
  // DropsMidRead delivers the measurements before the link goes, so they must survive the cut,
  // while the power status stays marked as not read.
  EXPECT_TRUE(result.measured);
  EXPECT_FLOAT_EQ(result.values.p1, 5.25f);
  EXPECT_FALSE(result.powerRead);
  EXPECT_EQ(result.rate, 9600u);
}

struct RetryCase {
  std::vector<Plays> plays;
  RoundOutcome outcome;
  // Counts the first call too: three retries make at most four dials.
  int dials;
};

TEST(RoundEngine, BusyAndUnansweredSitesAreCalledAgainAfterThePauseUpToTheRetries) {
  // The outcome is that of the last call: Busy followed by three unanswered calls ends as
  // NoAnswer. A dialler that never reports counts as no answer.
  const RetryCase cases[] = {
      {{Plays::Busy, Plays::Answers}, RoundOutcome::Done, 2},
      {{Plays::NoAnswer, Plays::NoAnswer, Plays::Answers}, RoundOutcome::Done, 3},
      {{Plays::Busy}, RoundOutcome::Busy, 4},
      {{Plays::NoAnswer}, RoundOutcome::NoAnswer, 4},
      {{Plays::Busy, Plays::NoAnswer}, RoundOutcome::NoAnswer, 4},
      {{Plays::NeverReports}, RoundOutcome::NoAnswer, 4},
  };
  for (const RetryCase& c : cases) {
    // The settings are hours between rounds, minutes before a retry, and retries: here 5 minutes
    // and 3 retries.
    Rig rig({{"A", "1", "01", ""}, {"B", "2", "02", ""}}, {0, 5, 3});
    rig.line.fleet["A"] = c.plays;
    std::vector<std::uint32_t> dialledAt;
    rig.engine.Start(false);
    // Start dials the first site before it returns, so that call is noted by hand; the loop sees
    // only the later ones.
    dialledAt.push_back(rig.clock.nowMs);
    for (int k = 0; k < 100000 && rig.engine.Running(); ++k) {
      const std::size_t before = rig.line.log.size();
      rig.Step();
      // Dial's results are queued, so nothing can follow "dial A" in the log within the step that
      // made the call, and looking at the last entry is enough.
      if (rig.line.log.size() > before && rig.line.log.back() == "dial A") {
        dialledAt.push_back(rig.clock.nowMs);
      }
    }
    EXPECT_EQ(rig.engine.Result(0).outcome, c.outcome);
    EXPECT_EQ(rig.engine.Result(0).attempts, c.dials);
    ASSERT_EQ(static_cast<int>(dialledAt.size()), c.dials);
    for (std::size_t k = 1; k < dialledAt.size(); ++k) {
      EXPECT_GE(dialledAt[k] - dialledAt[k - 1], 5u * 60u * 1000u) << "called again too soon";
    }
    // B goes on while A waits for its retry.
    EXPECT_EQ(rig.line.log[2], "dial B");
    // B has no plays listed, so it answers at its first call.
    EXPECT_EQ(rig.engine.Result(1).outcome, RoundOutcome::Done);
  }
}

struct StopCase {
  const char* phaseName;
  RoundPhase phase;
  Plays plays;
  std::vector<std::string> tail;  // what the stop did on the line
};

TEST(RoundEngine, AStopAtEveryPhaseHangsUpWhatIsUpAndStartsNothingMore) {
  // Each play holds the round in its phase long enough to stop it there. For the opening case, the
  // session's answer is still queued when the phase is reached, so only the call is up and no
  // "end" is due. During the pause nothing is up, so the line is not touched.
  const StopCase cases[] = {
      {"dialling", RoundPhase::Dialling, Plays::NeverReports, {"hangup"}},
      {"opening", RoundPhase::OpeningSession, Plays::SilentReads, {"hangup"}},
      {"reading", RoundPhase::Reading, Plays::SilentReads, {"end", "hangup"}},
      {"pausing for a retry", RoundPhase::Pausing, Plays::Busy, {}},
  };
  for (const StopCase& c : cases) {
    Rig rig(OneSite());
    rig.line.fleet["A"] = {c.plays};
    rig.engine.Start(false);
    // The pause before a retry is the one after the first turn.
    if (c.phase == RoundPhase::Pausing) {
      ASSERT_TRUE(rig.RunTo(RoundPhase::Dialling));
    }
    ASSERT_TRUE(rig.RunTo(c.phase)) << c.phaseName;
    const std::size_t before = rig.line.log.size();
    rig.engine.Stop();
    const std::vector<std::string> tail(rig.line.log.begin() + before, rig.line.log.end());
    EXPECT_EQ(tail, c.tail) << c.phaseName;
    EXPECT_EQ(rig.line.ends, std::vector<RoundEnd>{RoundEnd::Stopped}) << c.phaseName;
    rig.line.pending.clear();  // a late event of the call ended
    // With the queue empty each step is one second, so this gives the engine over five and a half
    // hours of ticks in which to dial wrongly.
    for (int k = 0; k < 20000; ++k) rig.Step();
    EXPECT_EQ(rig.line.log.size(), before + c.tail.size()) << c.phaseName << ": went on";
  }
}

TEST(RoundEngine, AStopWhileWaitingForTheOperatorsLineTouchesNothing) {
  Rig rig(OneSite());
  rig.operatorLink = true;
  // The argument tells the engine that the operator holds a link, so the round starts but waits.
  // Stopping it must not hang up, since the only link on the line is the operator's.
  rig.engine.Start(true);
  EXPECT_EQ(rig.engine.Phase(), RoundPhase::WaitingForLine);
  rig.engine.Stop();
  EXPECT_TRUE(rig.line.log.empty());
  EXPECT_EQ(rig.line.ends, std::vector<RoundEnd>{RoundEnd::Stopped});
}

TEST(RoundEngine, ATakeOverLeavesTheCallAndTheSessionUpAndEndsTheRound) {
  // An operator's command sent during the round's session has the same effect as an explicit
  // take-over.
  for (const bool byCommand : {false, true}) {
    Rig rig({{"A", "1", "01", ""}, {"B", "2", "02", ""}});
    rig.line.fleet["A"] = {Plays::SilentReads};
    rig.engine.Start(false);
    ASSERT_TRUE(rig.RunTo(RoundPhase::Reading));
    if (byCommand) {
      rig.engine.OperatorCommand();
    } else {
      rig.engine.TakeOver();
    }
    // Neither "end" nor "hangup" follows: the operator goes on with the open session, and B is not
    // called.
    EXPECT_EQ(rig.line.log, (std::vector<std::string>{"dial A", "open 01"}));
    EXPECT_EQ(rig.engine.Result(0).outcome, RoundOutcome::TakenOver);
    EXPECT_EQ(rig.line.ends, std::vector<RoundEnd>{RoundEnd::TakenOver});
    for (int k = 0; k < 2000; ++k) rig.Step();
    EXPECT_EQ(rig.line.log.size(), 2u) << "the round went on";
  }
}

TEST(RoundEngine, AnOperatorCommandOutsideTheRoundsSessionTakesNothingOver) {
  Rig rig(OneSite());
  rig.line.fleet["A"] = {Plays::NeverReports};
  rig.engine.Start(false);
  ASSERT_TRUE(rig.RunTo(RoundPhase::Dialling));
  // No session is open yet, so there is nothing to take over and the call goes on.
  rig.engine.OperatorCommand();
  EXPECT_EQ(rig.engine.Phase(), RoundPhase::Dialling);
}

TEST(RoundEngine, ACloseDuringACallEndsTheSessionHangsUpAndStartsNoRoundAgain) {
  Rig rig({{"A", "1", "01", ""}, {"B", "2", "02", ""}}, {1, 5, 3});
  rig.line.fleet["A"] = {Plays::SilentReads};
  rig.engine.Start(false);
  ASSERT_TRUE(rig.RunTo(RoundPhase::Reading));
  rig.engine.Close();
  EXPECT_EQ(rig.line.log, (std::vector<std::string>{"dial A", "open 01", "end", "hangup"}));
  EXPECT_EQ(rig.line.ends, std::vector<RoundEnd>{RoundEnd::Closed});
  EXPECT_FALSE(rig.engine.Start(false));
  rig.line.pending.clear();
  // Settings of {1, 5, 3} make a round due every hour. Two hours on, the tick must still start
  // nothing, because Close is final.
  rig.clock.nowMs += 2 * 3600 * 1000;
  rig.engine.Tick(false);
  EXPECT_FALSE(rig.engine.Running());
}

TEST(RoundEngine, ADueRoundWaitsWhileTheOperatorHoldsALinkAndThenGoes) {
  Rig rig(OneSite(), {2, 5, 3});
  rig.operatorLink = true;
  // Five seconds short of the two hours, so this tick must not start a round; the ten one-second
  // steps below then pass the due time.
  rig.clock.nowMs += 2 * 3600 * 1000 - 5000;
  rig.engine.Tick(true);
  EXPECT_FALSE(rig.engine.Running()) << "due too early";
  for (int k = 0; k < 10; ++k) rig.Step();
  EXPECT_EQ(rig.engine.Phase(), RoundPhase::WaitingForLine);
  EXPECT_TRUE(rig.line.log.empty()) << "took the operator's line";
  rig.operatorLink = false;
  // A round waiting for the line already counts as running, otherwise this loop would end at once
  // and A would never be called.
  rig.Run();
  EXPECT_EQ(rig.engine.Result(0).outcome, RoundOutcome::Done);
  // The next one is due two hours after this one started.
  rig.clock.nowMs += 2 * 3600 * 1000;
  rig.engine.Tick(false);
  EXPECT_TRUE(rig.engine.Running());
}

TEST(RoundEngine, OnlyCheckedSitesAreCalledAndNoneCheckedStartsNothing) {
  Rig rig({{"A", "1", "01", ""}, {"B", "2", "02", ""}, {"C", "3", "03", ""}});
  rig.engine.SetChecked(1, false);
  rig.engine.Start(false);
  rig.Run();
  EXPECT_EQ(rig.line.log[0], "dial A");
  // A whole call leaves four log entries, so index 4 is the next site dialled: C, with B skipped.
  // A and C were never checked explicitly, so sites start out checked.
  EXPECT_EQ(rig.line.log[4], "dial C");
  EXPECT_EQ(rig.line.log.size(), 8u);
  EXPECT_FALSE(rig.engine.InLastRound(1));
  for (std::size_t k = 0; k < 3; ++k) rig.engine.SetChecked(k, false);
  EXPECT_FALSE(rig.engine.Start(false));
}

}  // namespace
