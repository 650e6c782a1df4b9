// The event journal: what happened on the link and in the session, and what
// the operator commanded, one event a line with its time, a kind and a text.
// The terminal tells it through EventJournal (the read-backs tell it
// directly; the queue and the link handle through the terminal); the program's Journal keeps the
// events for the journal window and hands each to the record writer for the daily file.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "journal/failure_meanings.h"
#include "journal/journal_file.h"
#include "journal/journal_texts.h"
#include "link/clock.h"
#include "link/link_handle.h"
#include "link/measurement_replies.h"
#include "link/poll_events.h"
#include "link/request_queue.h"
#include "panels/entry_fields.h"
#include "records/wall_time.h"

class EventJournal : public LinkObserver, public ReadBackObserver {
 public:
  // A request queued in `session` with the operator's change number
  // `change`, and the sources of its values: a command's text names its
  // fields' stored texts as the operator sees them. Interface thread for
  // every command.
  virtual void RequestQueued(RequestKind kind, std::uint8_t firstArgument,
                             std::uint8_t secondArgument, const CommandSources& sources,
                             std::uint32_t session, std::uint32_t change) = 0;
  // Poll thread; each with the origin of its request: an echo confirms the
  // command of its own session and change number, and no other.
  virtual void AttemptEnded(RequestKind kind, AttemptOutcome outcome,
                            const ReplyOrigin& origin) = 0;
  virtual void ReplyHandedOn(RequestKind kind, const ReplyOrigin& origin) = 0;
  // A request of a session that had ended, dropped unsent.
  virtual void RequestDropped(RequestKind kind, const ReplyOrigin& origin) = 0;
  virtual void SessionOpened(const char* address, std::uint32_t session) = 0;
  // The replies of `session`: journaled only while it is the session the
  // journal has open, never after its end.
  virtual void Measured(const Measurements& values, std::uint32_t session) = 0;
  virtual void PowerStatusRead(std::uint8_t input, std::uint32_t session) = 0;
  // Interface thread.
  virtual void LinkClosing(LinkCloseReason reason) = 0;
  // The modem call's data channel opened (in place of LinkOpened).
  virtual void ModemLinkOpened(const ModemCall& call) = 0;
  // "Внешнее управление" ended the session; the link stays open.
  virtual void SessionEndedByButton() = 0;
  // Every PeekTimer tick with RemConnEvent: notices the end of a session.
  virtual void Tick(bool sessionOpen) = 0;
};

// Journals nothing: the terminal's journal until the program gives one.
class NoEventJournal final : public EventJournal {
 public:
  void RequestQueued(RequestKind, std::uint8_t, std::uint8_t, const CommandSources&, std::uint32_t,
                     std::uint32_t) override {}
  void LinkOpened(const char*, std::uint32_t) override {}
  void LinkReleased(std::uint32_t) override {}
  void ReadBackRefused(int, const char*, bool) override {}
  void AttemptEnded(RequestKind, AttemptOutcome, const ReplyOrigin&) override {}
  void ReplyHandedOn(RequestKind, const ReplyOrigin&) override {}
  void RequestDropped(RequestKind, const ReplyOrigin&) override {}
  void SessionOpened(const char*, std::uint32_t) override {}
  void Measured(const Measurements&, std::uint32_t) override {}
  void PowerStatusRead(std::uint8_t, std::uint32_t) override {}
  void LinkClosing(LinkCloseReason) override {}
  void ModemLinkOpened(const ModemCall&) override {}
  void SessionEndedByButton() override {}
  void Tick(bool) override {}
};

// True for the kinds that carry an operator's command.
bool IsCommandKind(RequestKind kind);

// Where the journal's events go besides its own list (the record writer).
class JournalOutput {
 public:
  virtual ~JournalOutput() = default;
  virtual void Post(const JournalEvent& event) = 0;
};

class Journal final : public EventJournal {
 public:
  // Events kept for the window; the oldest go first.
  static constexpr std::size_t kKeptEvents = 10000;
  static constexpr int kPendingCapacity = 32;

  // The ring is allocated once, here: a long run never reallocates it.
  Journal(Clock& clock, JournalOutput* output) : clock_(clock), output_(output) {
    events_.reserve(kKeptEvents);
  }

  // Before anything else: the events of today's file, as they were.
  void Preload(const std::vector<JournalEvent>& events);
  // The events after number `seen` (count of all events ever added), at
  // most kKeptEvents; gives the new count. Any thread.
  std::uint64_t CopySince(std::uint64_t seen, std::vector<JournalEvent>* out) const;

  void RequestQueued(RequestKind kind, std::uint8_t firstArgument, std::uint8_t secondArgument,
                     const CommandSources& sources, std::uint32_t session,
                     std::uint32_t change) override;
  void LinkOpened(const char* name, std::uint32_t generation) override;
  void LinkReleased(std::uint32_t generation) override;
  void ReadBackRefused(int field, const char* text, bool number) override;
  void AttemptEnded(RequestKind kind, AttemptOutcome outcome, const ReplyOrigin& origin) override;
  void ReplyHandedOn(RequestKind kind, const ReplyOrigin& origin) override;
  void RequestDropped(RequestKind kind, const ReplyOrigin& origin) override;
  void SessionOpened(const char* address, std::uint32_t session) override;
  void Measured(const Measurements& values, std::uint32_t session) override;
  void PowerStatusRead(std::uint8_t input, std::uint32_t session) override;
  void LinkClosing(LinkCloseReason reason) override;
  void ModemLinkOpened(const ModemCall& call) override;
  void SessionEndedByButton() override;
  void Tick(bool sessionOpen) override;
  // The program's start, with its version, and its end (interface thread).
  void ProgramStarted(const char* version);
  // A line of a round (a program text), with the site's name when it has one.
  void RoundNoted(const char* text, const char* site);
  void ProgramEnded();
  // The meanings that the failure events name beside the code; null for
  // none. Set before the first session, and kept unchanged while it lasts.
  void SetFailureMeanings(const FailureMeanings* meanings) { failureMeanings_ = meanings; }
  // An event that another part of the program words (the alarms); any thread.
  void Note(JournalKind kind, const char* text);

 private:
  struct Pending {
    RequestKind kind;
    std::uint32_t session;
    std::uint32_t change;
    char text[kJournalTextCapacity];
  };
  // With lock_ held.
  void AddLocked(JournalKind kind, const char* text, const char* site = nullptr);
  // A failure event's text: `plain` with the code, or `withMeaning` with
  // the code and its meaning when one is known.
  void FailureText(const char* plain, const char* withMeaning, std::uint8_t code, char* text,
                   std::size_t capacity) const;
  void UnconfirmAllLocked();
  // Ends the command that `origin` carries, if it is waiting, as an event
  // of `format` around its text; false when none waits.
  bool EndCommandLocked(RequestKind kind, const ReplyOrigin& origin, JournalKind as,
                        const char* format);
  // The session's replies are journaled: it is the one open here.
  bool JournalsSessionLocked(std::uint32_t session) const {
    return sessionActive_ && session == session_;
  }
  void LinkOpenedLocked(const char* text);
  void EndSessionLocked(SessionEndReason reason, const char* address);

  Clock& clock_;
  JournalOutput* output_;
  mutable std::mutex lock_;
  std::vector<JournalEvent> events_;  // a ring of kKeptEvents once full
  std::uint64_t added_ = 0;
  std::vector<Pending> pending_;
  // The state of the session, to tell a change.
  bool measuredInSession_ = false;
  std::uint8_t mode_ = 0;
  std::uint8_t failureCode_ = 0;
  const FailureMeanings* failureMeanings_ = nullptr;
  int mains_ = -1;
  // The failed attempts in a row of a request other than RemoteConnect:
  // at the fifth, the release that follows is the poll thread's.
  int failedAttempts_ = 0;
  LinkCloseReason closeReason_ = LinkCloseReason::Operator;
  bool sessionActive_ = false;  // from a session's start to its end
  std::uint32_t session_ = 0;   // the number of that session
};
