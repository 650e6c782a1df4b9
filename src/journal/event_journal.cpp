/*
 * Keeps the latest events in a ring, passes new ones to an output when one is set, and follows
 * operator commands until their outcome is known. RequestQueued writes a command and adds it to
 * pending_; a reply, a drop, a discarded attempt or the link's release takes it out with a closing
 * line. State of the link, session and measurements is held so that changes are written, not
 * repeated values. Methods ending in Locked expect lock_ to be held by their caller, for a
 * std::mutex must not be locked twice by one thread.
 */
#include "journal/event_journal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/poll_thread.h"
#include "link/request_catalogue.h"
#include "screen/texts.h"

bool IsCommandKind(RequestKind kind) {
  return TraitsOf(kind).operatorCommand;
}

// Fills the ring without posting to output_, unlike AddLocked, so these events are not handed on
// again.
void Journal::Preload(const std::vector<JournalEvent>& events) {
  std::lock_guard<std::mutex> guard(lock_);
  for (const JournalEvent& event : events) {
    if (events_.size() < kKeptEvents) {
      events_.push_back(event);
    } else {
      // added_ counts events from the start, and its remainder is the slot of the oldest. If 4
      // were kept and 6 added, numbers 2 to 5 are held, and number 6 replaces number 2 in slot 2.
      events_[added_ % kKeptEvents] = event;
    }
    ++added_;
  }
}

// Appends the events from number `seen` on, oldest first, and returns the count to pass as `seen`
// next time. A reader that fell behind starts at the oldest event still held; the overwritten ones
// are skipped.
std::uint64_t Journal::CopySince(std::uint64_t seen, std::vector<JournalEvent>* out) const {
  std::lock_guard<std::mutex> guard(lock_);
  const std::uint64_t oldest = added_ - events_.size();
  for (std::uint64_t n = std::max(seen, oldest); n < added_; ++n) {
    out->push_back(events_.size() < kKeptEvents ? events_[n] : events_[n % kKeptEvents]);
  }
  return added_;
}

void Journal::AddLocked(JournalKind kind, const char* text, const char* site) {
  JournalEvent event;
  event.time = clock_.Now();
  event.kind = kind;
  SetJournalText(event, text);
  if (site != nullptr) std::snprintf(event.site, sizeof event.site, "%s", site);
  if (events_.size() < kKeptEvents) {
    events_.push_back(event);
  } else {
    events_[added_ % kKeptEvents] = event;
  }
  ++added_;
  // Posted while lock_ is held, so the output is given events in the order in which the journal
  // numbers them.
  if (output_ != nullptr) output_->Post(event);
}

void Journal::UnconfirmAllLocked() {
  char text[kJournalTextCapacity + 64];  // cut to the event's capacity
  for (const Pending& command : pending_) {
    std::snprintf(text, sizeof text, texts::kJournalUnconfirmedFormat, command.text);
    AddLocked(JournalKind::Unconfirmed, text);
  }
  // Emptied after the lines are written, so a later reply to one of these commands finds nothing
  // and adds no second outcome.
  pending_.clear();
}

// Closes the first pending command that agrees in kind, session and change number. With two of one
// kind waiting under changes 4 and 5, a reply carrying 5 ends the second and leaves the first.
// False, and no line, when none agrees, as for a reply that comes twice.
bool Journal::EndCommandLocked(RequestKind kind, const ReplyOrigin& origin, JournalKind as,
                               const char* format) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->kind != kind || it->session != origin.session || it->change != origin.change) continue;
    char text[kJournalTextCapacity + 64];  // cut to the event's capacity
    std::snprintf(text, sizeof text, format, it->text);
    // The line is made from the command's text, so it has to be written before the erase destroys
    // that text.
    AddLocked(as, text);
    pending_.erase(it);
    return true;
  }
  return false;
}

void Journal::RequestQueued(RequestKind kind, std::uint8_t firstArgument,
                            std::uint8_t secondArgument, const CommandSources& sources,
                            std::uint32_t session, std::uint32_t change) {
  if (!IsCommandKind(kind)) return;
  Pending command;
  command.kind = kind;
  command.session = session;
  command.change = change;
  FormatCommandText(kind, firstArgument, secondArgument, sources, command.text,
                    sizeof command.text);
  std::lock_guard<std::mutex> guard(lock_);
  // Writing the line and adding the command happen under one lock, so no reply can be journalled
  // between the two or ahead of the command itself.
  AddLocked(JournalKind::Command, command.text);
  // The queue holds at most 22; more waiting means some were never served.
  if (pending_.size() >= static_cast<std::size_t>(kPendingCapacity))
    pending_.erase(pending_.begin());
  pending_.push_back(command);
}

void Journal::LinkOpened(const char* name, std::uint32_t /*generation*/) {
  char text[kJournalTextCapacity];
  FormatLinkOpened(name, text, sizeof text);
  std::lock_guard<std::mutex> guard(lock_);
  LinkOpenedLocked(text);
}

void Journal::ModemLinkOpened(const ModemCall& call) {
  char text[kJournalTextCapacity];
  FormatModemLinkOpened(call, text, sizeof text);
  std::lock_guard<std::mutex> guard(lock_);
  LinkOpenedLocked(text);
}

void Journal::LinkOpenedLocked(const char* text) {
  // A new link starts with no failures and with Operator as the reason, which stands unless
  // LinkClosing names another.
  failedAttempts_ = 0;
  closeReason_ = LinkCloseReason::Operator;
  AddLocked(JournalKind::Link, text);
}

void Journal::EndSessionLocked(SessionEndReason reason, const char* address) {
  // Lets several paths report the end of one session: the first writes the line, the later ones
  // find the flag down and do nothing.
  if (!sessionActive_) return;
  char text[kJournalTextCapacity];
  FormatSessionEnd(reason, address, text, sizeof text);
  AddLocked(JournalKind::Session, text);
  sessionActive_ = false;
}

// The order sets how the journal reads: open commands first, then the session's end, then the
// link's. The reason and the failure count feed both of the last two lines, so they are reset only
// after these are written.
void Journal::LinkReleased(std::uint32_t /*generation*/) {
  std::lock_guard<std::mutex> guard(lock_);
  // What was sent and not echoed will not be now.
  UnconfirmAllLocked();
  const bool noAnswer = failedAttempts_ >= kAttemptsPerRequest;
  EndSessionLocked(SessionEndOfClose(closeReason_, noAnswer), nullptr);
  char text[kJournalTextCapacity];
  std::snprintf(text, sizeof text, texts::kJournalLinkClosedFormat,
                LinkCloseText(closeReason_, noAnswer));
  AddLocked(JournalKind::Link, text);
  closeReason_ = LinkCloseReason::Operator;
  failedAttempts_ = 0;
}

void Journal::SessionEndedByButton() {
  std::lock_guard<std::mutex> guard(lock_);
  EndSessionLocked(SessionEndReason::RemoteButton, nullptr);
}

void Journal::ProgramStarted(const char* version) {
  char text[kJournalTextCapacity];
  std::snprintf(text, sizeof text, texts::kJournalProgramStartedFormat, version);
  std::lock_guard<std::mutex> guard(lock_);
  AddLocked(JournalKind::Program, text);
}

void Journal::RoundNoted(const char* text, const char* site) {
  std::lock_guard<std::mutex> guard(lock_);
  AddLocked(JournalKind::Session, text, site);
}

void Journal::ProgramEnded() {
  std::lock_guard<std::mutex> guard(lock_);
  AddLocked(JournalKind::Program, texts::kJournalProgramEnded);
}

void Journal::ReadBackRefused(int field, const char* text, bool number) {
  char line[kJournalTextCapacity];
  FormatReadBackRefused(field, text, number, line, sizeof line);
  std::lock_guard<std::mutex> guard(lock_);
  AddLocked(JournalKind::ReadBack, line);
}

void Journal::AttemptEnded(RequestKind kind, AttemptOutcome outcome, const ReplyOrigin& origin) {
  std::lock_guard<std::mutex> guard(lock_);
  if (outcome == AttemptOutcome::Discarded) {
    // A disconnected reset or the end of its session: this command is not
    // sent again (the rest of a flushed queue ends at the link's release,
    // the rest of an ended session as each is dropped).
    EndCommandLocked(kind, origin, JournalKind::Unconfirmed, texts::kJournalUnconfirmedFormat);
    return;
  }
  // An attempt to connect neither raises nor clears the count.
  if (kind == RequestKind::RemoteConnect) return;
  // Counts failures in a row: two failed attempts give 2, and one answer sets it back to 0.
  // LinkReleased compares it with kAttemptsPerRequest.
  failedAttempts_ = outcome == AttemptOutcome::Answered ? 0 : failedAttempts_ + 1;
}

// The controller's echo is a fact even when its session has ended since: it
// confirms the command it answers, told by the change number it carries.
void Journal::ReplyHandedOn(RequestKind kind, const ReplyOrigin& origin) {
  if (!IsCommandKind(kind)) return;
  std::lock_guard<std::mutex> guard(lock_);
  EndCommandLocked(kind, origin, JournalKind::Confirmed, texts::kJournalConfirmedFormat);
}

void Journal::RequestDropped(RequestKind kind, const ReplyOrigin& origin) {
  if (!IsCommandKind(kind)) return;
  std::lock_guard<std::mutex> guard(lock_);
  // Filed as Unconfirmed like a discarded command, but with the text for one that was not sent.
  EndCommandLocked(kind, origin, JournalKind::Unconfirmed, texts::kJournalUnsentFormat);
}

void Journal::SessionOpened(const char* address, std::uint32_t session) {
  char text[kJournalTextCapacity];
  std::snprintf(text, sizeof text, texts::kJournalSessionStartedFormat, address);
  std::lock_guard<std::mutex> guard(lock_);
  // A session opened over an open one: the address chosen since answered.
  EndSessionLocked(SessionEndReason::NewAddress, address);
  // Forgets the previous session's values: the first measurement will write its mode whatever it
  // is, a failure code other than 0 counts as new, and -1 marks the mains as not yet known.
  measuredInSession_ = false;
  mode_ = 0;
  failureCode_ = 0;
  mains_ = -1;
  sessionActive_ = true;
  session_ = session;
  AddLocked(JournalKind::Session, text);
}

void Journal::Measured(const Measurements& values, std::uint32_t session) {
  char text[kJournalTextCapacity];
  std::lock_guard<std::mutex> guard(lock_);
  if (!JournalsSessionLocked(session)) return;
  if (!measuredInSession_ || values.mode != mode_) {
    std::snprintf(text, sizeof text, texts::kJournalModeFormat, ReportedModeName(values.mode),
                  static_cast<unsigned>(values.mode));
    AddLocked(JournalKind::Mode, text);
  }
  // A change from failure 3 to 5 writes two lines, 3 gone and then 5 come. From 0 to 5 only the
  // second is written, from 5 to 0 only the first.
  if (values.failureCode != failureCode_) {
    if (failureCode_ != 0) {
      FailureText(texts::kJournalFailureWentFormat, texts::kJournalFailureWentMeaningFormat,
                  failureCode_, text, sizeof text);
      AddLocked(JournalKind::Failure, text);
    }
    if (values.failureCode != 0) {
      FailureText(texts::kJournalFailureCameFormat, texts::kJournalFailureCameMeaningFormat,
                  values.failureCode, text, sizeof text);
      AddLocked(JournalKind::Failure, text);
    }
  }
  // Stored after the comparisons above, which need the values of the measurement before.
  measuredInSession_ = true;
  mode_ = values.mode;
  failureCode_ = values.failureCode;
}

void Journal::FailureText(const char* plain, const char* withMeaning, std::uint8_t code, char* text,
                          std::size_t capacity) const {
  const unsigned number = code;
  // Without a table, or with an empty meaning for this code, the format that takes the number
  // alone is used.
  if (failureMeanings_ != nullptr && !failureMeanings_->Meaning(code).empty()) {
    std::snprintf(text, capacity, withMeaning, number, failureMeanings_->Meaning(code).c_str());
  } else {
    std::snprintf(text, capacity, plain, number);
  }
}

void Journal::PowerStatusRead(std::uint8_t input, std::uint32_t session) {
  const int lost = input & 1;
  std::lock_guard<std::mutex> guard(lock_);
  if (!JournalsSessionLocked(session)) return;
  // The first reading of a session writes a line only if the mains are lost: -1 to 0 is silent, -1
  // to 1 is a loss. After that 0 to 1 writes the loss and 1 to 0 the return.
  if (lost != mains_ && (lost == 1 || mains_ == 1)) {
    AddLocked(JournalKind::Mains, lost == 1 ? texts::kJournalMainsLost : texts::kJournalMainsBack);
  }
  mains_ = lost;
}

// Writes nothing itself; the reason is used by LinkReleased, so it must be set before that call.
void Journal::LinkClosing(LinkCloseReason reason) {
  std::lock_guard<std::mutex> guard(lock_);
  closeReason_ = reason;
}

// Ends a session that closed without another method noting it. If EndSessionLocked has already
// written the end, sessionActive_ is false and no second line follows.
void Journal::Tick(bool sessionOpen) {
  if (sessionOpen) return;
  std::lock_guard<std::mutex> guard(lock_);
  if (!sessionActive_) return;
  AddLocked(JournalKind::Session, texts::kJournalSessionEnded);
  sessionActive_ = false;
}

void Journal::Note(JournalKind kind, const char* text) {
  std::lock_guard<std::mutex> guard(lock_);
  AddLocked(kind, text);
}
