/*
 * Carries out the round engine's orders with the same connection procedures that serve the
 * operator's buttons, and passes back to the engine what the call and the session do. Session
 * events come on the poll thread, wait in a list under a lock and reach the engine at the next
 * tick; call progress goes to it at once. Load has to fill the engine from the store before a
 * round has sites to call. Whatever changes the window's contents raises a generation counter, by
 * which the window knows to read again. The end of a round writes its sites and results to a file.
 */
#include "app/round_adapter.h"

#include <cstdio>

#include "app/terminal.h"
#include "connection/device_list.h"
#include "connection/lifecycle.h"
#include "connection/modem_link.h"
#include "rounds/round_file.h"
#include "rounds/site_text.h"
#include "screen/control_indices.h"
#include "screen/round_texts.h"

namespace {

// A text or name too long for the 256 bytes is cut to 255 characters. A format that uses only the
// text ignores the number, as printf formats may.
std::string Formatted(const char* format, const char* text, int number = 0) {
  char line[256];
  std::snprintf(line, sizeof line, format, text, number);
  return line;
}

std::string Formatted(const char* format, int number) {
  char line[256];
  std::snprintf(line, sizeof line, format, number);
  return line;
}

}  // namespace

// engine_ gets this object as both its line and its observer from the initializer in the class;
// clock_ is declared before it and so is bound by then.
RoundAdapter::RoundAdapter(Terminal& terminal, SettingsStore& settings, Clock& clock,
                           RoundReports& reports)
    : terminal_(terminal), settings_(settings), clock_(clock), reports_(reports) {}

void RoundAdapter::Load() {
  engine_.SetSites(LoadSites(settings_));
  engine_.SetSettings(LoadRoundSettings(settings_));
  Changed();
}

std::string RoundAdapter::StatusText() const {
  switch (engine_.Phase()) {
    case RoundPhase::Idle:
      return round_texts::kIdle;
    case RoundPhase::WaitingForLine:
      return round_texts::kWaitingForLine;
    case RoundPhase::Pausing:
      return round_texts::kPausing;
    case RoundPhase::Dialling:
    case RoundPhase::OpeningSession:
    case RoundPhase::Reading: {
      const int site = engine_.CurrentSite();
      // A site name too long for the 160 bytes is cut by snprintf, which still ends the text with
      // a zero byte.
      char text[160];
      std::snprintf(text, sizeof text, round_texts::kRunningFormat,
                    engine_.Sites()[static_cast<std::size_t>(site)].name.c_str(),
                    engine_.CurrentAttempt());
      return text;
    }
  }
  return std::string();
}

// The generation rises even when the engine declines to start, so the window reads the status
// again either way.
bool RoundAdapter::StartRound() {
  const bool started = engine_.Start(OperatorHoldsLink());
  Changed();
  return started;
}

void RoundAdapter::SetChecked(std::size_t site, bool checked) {
  engine_.SetChecked(site, checked);
  Changed();
}

SiteBookRefusal RoundAdapter::ReplaceSites(std::vector<Site> sites, bool* busy) {
  *busy = engine_.Running();
  // CurrentSite is an index into the engine's sites, so a book swapped during a round would make
  // it point at another site. The empty refusal alone looks like success: the caller must read
  // `busy` too.
  if (*busy) return {};
  const SiteBookRefusal refusal = CheckSites(sites);
  if (refusal.Refused()) return refusal;
  SaveSites(settings_, sites);
  engine_.SetSites(sites);
  Changed();
  return {};
}

bool RoundAdapter::ApplySettings(const RoundSettings& settings) {
  engine_.SetSettings(settings);
  Changed();
  // Saves what the engine now holds, not the argument, so store and engine agree. The result
  // speaks for the store alone; the settings are already in force.
  return SaveRoundSettings(settings_, engine_.Settings());
}

void RoundAdapter::Tick() {
  std::vector<Posted> events;
  {
    std::lock_guard<std::mutex> hold(postedLock_);
    // The swap keeps the lock short: the poll thread can post again while these events are being
    // delivered.
    events.swap(posted_);
  }
  for (const Posted& event : events) Deliver(event);
  // Taken after the deliveries, which raise the generation themselves; only a phase change made by
  // the engine's own tick is left to notice.
  const RoundPhase before = engine_.Phase();
  engine_.Tick(OperatorHoldsLink());
  if (engine_.Phase() != before) Changed();
}

// The operator holds a link of their own: one is open or a call is being
// placed, and it is not the round's.
bool RoundAdapter::OperatorHoldsLink() const {
  // While the round is in a call, the open link or placed call below is its own and must not count
  // as the operator's.
  if (engine_.InCall()) return false;
  Terminal& terminal = terminal_;
  return terminal.Connection().signals.connect.IsSet() || terminal.Modem().call != 0;
}

// The poll thread's events wait for the next tick on the interface thread.
void RoundAdapter::Post(const Posted& event) {
  std::lock_guard<std::mutex> hold(postedLock_);
  // A full list keeps its 64 oldest events; a 65th is dropped, and there is room again once a tick
  // has swapped the list out.
  if (posted_.size() < 64) posted_.push_back(event);
}

// Runs on the interface thread from Tick. Only the payload field that belongs to the event's kind
// was filled in when it was posted.
void RoundAdapter::Deliver(const Posted& event) {
  switch (event.kind) {
    case Posted::Kind::Opened:
      engine_.SessionOpened();
      break;
    case Posted::Kind::Refused:
      engine_.SessionRefused();
      break;
    case Posted::Kind::Measured:
      engine_.MeasurementsRead(event.values);
      break;
    case Posted::Kind::Power:
      engine_.PowerStatusRead(event.power);
      break;
    case Posted::Kind::Read:
      engine_.ReadAnswered(event.read);
      break;
    case Posted::Kind::Lost:
      engine_.LinkLost();
      break;
  }
  Changed();
}

void RoundAdapter::CallProgress(CallProgressKind kind, std::uint32_t rate) {
  // A call outside the round is the operator's own and leaves the engine and the generation alone.
  if (!engine_.InCall()) return;
  switch (kind) {
    case CallProgressKind::Connected:
      engine_.CallConnected(rate);
      break;
    case CallProgressKind::Busy:
      engine_.CallEnded(CallEnd::Busy);
      break;
    case CallProgressKind::NoAnswer:
      engine_.CallEnded(CallEnd::NoAnswer);
      break;
    case CallProgressKind::NoDialTone:
      engine_.CallEnded(CallEnd::NoDialTone);
      break;
    case CallProgressKind::Refused:
      engine_.CallEnded(CallEnd::Refused);
      break;
    case CallProgressKind::Dropped:
      engine_.CallEnded(CallEnd::Dropped);
      break;
  }
  Changed();
}

void RoundAdapter::OperatorCommand() {
  engine_.OperatorCommand();
  Changed();
}

void RoundAdapter::SessionOpened() {
  Post(Posted(Posted::Kind::Opened));
}
void RoundAdapter::SessionRefused() {
  Post(Posted(Posted::Kind::Refused));
}
void RoundAdapter::LinkLost() {
  Post(Posted(Posted::Kind::Lost));
}
void RoundAdapter::ReadAnswered(RequestKind kind) {
  Posted event{Posted::Kind::Read};
  event.read = kind;
  Post(event);
}
void RoundAdapter::Measured(const Measurements& values) {
  Posted event{Posted::Kind::Measured};
  // The values are copied into the event, so the caller's object may end before the tick reads
  // them.
  event.values = values;
  Post(event);
}
void RoundAdapter::PowerRead(const PowerStatus& status) {
  Posted event{Posted::Kind::Power};
  event.power = status;
  Post(event);
}

void RoundAdapter::OpenSession(const std::string& address) {
  ConnectionContext& connection = terminal_.Connection();
  const int site = engine_.CurrentSite();
  if (site >= 0) {
    terminal_.SetSessionSite(
        ProgramTextOfSiteName(engine_.Sites()[static_cast<std::size_t>(site)].name).c_str());
  }
  terminal_.Address().Set(address.c_str());
  connection.controls.SetText(ctl::kAddressField, address.c_str());
  // The button procedure works both ways, so remConn is tested first: here it may only open a
  // session, in EndSession only end one. It is called directly, not through
  // Terminal::OnButtonClicked, which would report the round's own act as an operator's command.
  if (!connection.signals.remConn.IsSet()) RemoteControlButtonClicked(connection);
}

void RoundAdapter::EndSession() {
  ConnectionContext& connection = terminal_.Connection();
  if (connection.signals.remConn.IsSet()) RemoteControlButtonClicked(connection);
}

void RoundAdapter::HangUp() {
  ConnectionContext& connection = terminal_.Connection();
  // The connect button would start a connection when no link is open, so a call still being placed
  // is released directly instead.
  if (connection.signals.connect.IsSet()) {
    ConnectButtonClicked(connection);  // the release and the no-link panels
  } else {
    ReleaseLink(connection);  // a call still being placed
  }
}

void RoundAdapter::RoundStarted() {
  // Kept until RoundEnded, which names the round file by the start of the round and not by its
  // end.
  roundStarted_ = clock_.Now();
  reports_.RoundLine(std::string(), round_journal::kStarted);
  Changed();
}

void RoundAdapter::SiteDialled(std::size_t site, int attempt) {
  // Set before anything else is noted, so that alarms from this call carry the site's name.
  reports_.SiteCalled(engine_.Sites()[site].name);
  reports_.RoundLine(engine_.Sites()[site].name, Formatted(round_journal::kDialling, attempt));
  Changed();
}

void RoundAdapter::SiteFinished(std::size_t site, const SiteResult& result, bool retryLater) {
  terminal_.SetSessionSite("");  // the record of a session taken over keeps its name
  const std::string& name = engine_.Sites()[site].name;
  // The outcome's number is the index into the table, so kOutcome must follow the order of
  // RoundOutcome and have a text for each value.
  const char* outcome = round_journal::kOutcome[static_cast<int>(result.outcome)];
  // Tested before retryLater: a session the operator took over is noted as such whatever that flag
  // says.
  if (result.outcome == RoundOutcome::TakenOver) {
    reports_.RoundLine(name, round_journal::kTakenOver);
  } else if (retryLater) {
    reports_.RoundLine(
        name, Formatted(round_journal::kRetryLater, outcome, engine_.Settings().retryMinutes));
  } else {
    reports_.RoundLine(name, Formatted(round_journal::kFinished, outcome));
  }
  Changed();
}

void RoundAdapter::RoundEnded(RoundEnd end) {
  // After a takeover the call goes on in the operator's hands, so its alarms keep the site's name.
  if (end != RoundEnd::TakenOver) reports_.SiteCalled(std::string());
  switch (end) {
    case RoundEnd::Completed:
      reports_.RoundLine(std::string(), round_journal::kCompleted);
      break;
    case RoundEnd::Stopped:
      reports_.RoundLine(std::string(), round_journal::kStopped);
      break;
    case RoundEnd::TakenOver:
      break;  // said with the site
    case RoundEnd::Closed:
      reports_.RoundLine(std::string(), round_journal::kClosed);
      break;
  }
  // The two lists run in step. If sites 0 and 2 of three were in the round, entry 1 of both lists
  // belongs to site 2.
  std::vector<Site> sites;
  std::vector<SiteResult> results;
  for (std::size_t k = 0; k < engine_.Sites().size(); ++k) {
    if (!engine_.InLastRound(k)) continue;
    sites.push_back(engine_.Sites()[k]);
    results.push_back(engine_.Result(k));
  }
  const std::string name = RoundFileName(roundStarted_);
  // Without a record folder no write is tried and the failure line is noted; lastRoundFile_ then
  // keeps the name it had.
  if (!recordFolder_.empty() &&
      WriteRoundFile(recordFolder_, name, FormatRoundFile(sites, results))) {
    lastRoundFile_ = name;
    reports_.RoundLine(std::string(), Formatted(round_journal::kFileWritten, name.c_str()));
  } else {
    reports_.RoundLine(std::string(), round_journal::kFileFailed);
  }
  Changed();
}

void RoundAdapter::WaitingForLine(bool waiting) {
  reports_.RoundLine(std::string(), waiting ? round_journal::kWaiting : round_journal::kGoesOn);
  Changed();
}

bool RoundAdapter::Dial(const Site& site) {
  ConnectionContext& connection = terminal_.Connection();
  const ModemList& modems = terminal_.Modem().modems;
  // A site that names no modem takes the first one, index 0; one that names a modem starts at -1
  // and needs a match below. Where two modems share the name, the later one is taken.
  int modem = site.modem.empty() && modems.count > 0 ? 0 : -1;
  for (int k = 0; k < modems.count; ++k) {
    if (site.modem == modems.names[k]) modem = k;
  }
  // Refused before ReleaseLink, so a site whose modem is absent does not disturb the present link.
  if (modem < 0) return false;
  ReleaseLink(connection);
  // DialModem is not given the number, so it must stand in the number field before the call.
  connection.controls.SetText(ctl::kNumberField, site.number.c_str());
  DiallerFailure failure;
  return DialModem(connection, 2 + modem, &failure);
}
