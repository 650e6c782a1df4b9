// The round as the program runs it: the round engine over the terminal's
// modem link, lifecycle and session, the sites and settings in the store,
// the journal's lines and the round file. The terminal tells it what the
// call and the session do (RoundTap); the round window reads and drives it.
// Interface thread, but the RoundTap calls of the poll thread, which only
// post their events for the next tick.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/round_tap.h"
#include "link/clock.h"
#include "rounds/round_engine.h"
#include "rounds/site_book.h"

class Terminal;

// Where the round's lines go besides the window: the journal, and the alarm
// list, whose alarms of a round's call carry the site's name.
class RoundReports {
 public:
  virtual ~RoundReports() = default;
  // A line of the round (a program text), with the site's name (UTF-8;
  // empty: the round itself).
  virtual void RoundLine(const std::string& site, const std::string& text) = 0;
  // The site whose call the next alarms come from (UTF-8; empty: none).
  virtual void SiteCalled(const std::string& site) = 0;
};

class RoundAdapter final : public RoundLine, public RoundObserver, public RoundTap {
 public:
  RoundAdapter(Terminal& terminal, SettingsStore& settings, Clock& clock, RoundReports& reports);

  // Start: the sites and settings from the store.
  void Load();
  // The folder of the round files (UTF-8).
  void SetRecordFolder(const std::string& folder) { recordFolder_ = folder; }

  const RoundEngine& Engine() const { return engine_; }
  // Anything the window shows changed since the value it last read.
  std::uint64_t Generation() const { return generation_; }
  // The text under the list: idle, waiting for the line, the site called, a pause.
  std::string StatusText() const;
  // The file written at the end of the last round ("" for none yet).
  const std::string& LastRoundFile() const { return lastRoundFile_; }

  // The window's buttons.
  bool StartRound();
  void StopRound() { engine_.Stop(); }
  void StayOnLine() { engine_.TakeOver(); }
  void SetChecked(std::size_t site, bool checked);
  // The whole book, checked first and kept, or refused with nothing changed
  // (also while a round runs: None with `busy`).
  SiteBookRefusal ReplaceSites(std::vector<Site> sites, bool* busy);
  bool ApplySettings(const RoundSettings& settings);

  // Each PeekTimer tick: the poll thread's events, then the engine's tick.
  void Tick();
  // The program closes: the round hangs up first.
  void Close() { engine_.Close(); }

  // RoundTap.
  void CallProgress(CallProgressKind kind, std::uint32_t rate) override;
  void OperatorCommand() override;
  void SessionOpened() override;
  void SessionRefused() override;
  void Measured(const Measurements& values) override;
  void PowerRead(const PowerStatus& status) override;
  void ReadAnswered(RequestKind kind) override;
  void LinkLost() override;

  // RoundLine, onto the terminal.
  bool Dial(const Site& site) override;
  void OpenSession(const std::string& address) override;
  void EndSession() override;
  void HangUp() override;

  // RoundObserver: the journal, the alarms, the round file.
  void RoundStarted() override;
  void SiteDialled(std::size_t site, int attempt) override;
  void SiteFinished(std::size_t site, const SiteResult& result, bool retryLater) override;
  void RoundEnded(RoundEnd end) override;
  void WaitingForLine(bool waiting) override;

 private:
  // An event of the poll thread, for the next tick.
  struct Posted {
    enum class Kind : std::uint8_t { Opened, Refused, Measured, Power, Read, Lost };
    explicit Posted(Kind k) : kind(k) {}
    Kind kind;
    RequestKind read = RequestKind::ReadRefs;
    Measurements values;
    PowerStatus power;
  };
  void Post(const Posted& event);
  void Deliver(const Posted& event);
  bool OperatorHoldsLink() const;
  void Changed() { ++generation_; }

  Terminal& terminal_;
  SettingsStore& settings_;
  Clock& clock_;
  RoundReports& reports_;
  RoundEngine engine_{*this, *this, clock_};
  std::string recordFolder_;
  std::string lastRoundFile_;
  WallTime roundStarted_;
  std::uint64_t generation_ = 1;
  std::mutex postedLock_;
  std::vector<Posted> posted_;
  bool sessionAsked_ = false;  // the round's RemoteConnect is queued
};
