#include "journal/event_journal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "link/poll_thread.h"
#include "panels/write_values.h"
#include "screen/texts.h"

namespace {

// Appends with snprintf, never beyond the capacity.
void Append(char* text, std::size_t capacity, std::size_t* length, const char* format, ...) {
  if (*length >= capacity) return;
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsnprintf(text + *length, capacity - *length, format, arguments);
  va_end(arguments);
  if (written > 0) *length = std::min(capacity - 1, *length + static_cast<std::size_t>(written));
}

const char* GroupOfSetpoints(RequestKind kind) {
  switch (kind) {
    case RequestKind::WritePaRefs: return "PA";
    case RequestKind::WriteQaRefs: return "QA";
    case RequestKind::WriteQmRefs: return "QM";
    default: return nullptr;
  }
}

// "35=05.00, 36=03.00" after `heading`, the fields by their numbers.
void FieldList(RequestKind kind, const CommandSources& sources, char* text, std::size_t capacity,
               std::size_t* length) {
  int fields[kMaxRequestValues];
  const int count = FieldsOfWrite(kind, fields, kMaxRequestValues);
  for (int i = 1; i < count; ++i) {  // by number
    for (int j = i; j > 0 && fields[j - 1] > fields[j]; --j) std::swap(fields[j - 1], fields[j]);
  }
  for (int i = 0; i < count; ++i) {
    Append(text, capacity, length, "%s %u=%s", i == 0 ? "" : ",", static_cast<unsigned>(fields[i]),
           sources.StoredText(fields[i]));
  }
}

const char* ReportedModeName(std::uint8_t code) {
  switch (code) {
    case 0: return texts::kModeControllerManual;
    case 1: return texts::kModeManual;
    case 2: return texts::kJournalModeStep;
    case 3: return texts::kModePressure;
    case 4: return texts::kModeFlow;
    case 5: return texts::kModeFlowLimit;
    default: return texts::kJournalUnknownMode;
  }
}

const char* CloseReasonText(LinkCloseReason reason, bool noAnswer) {
  if (noAnswer) return texts::kJournalClosedNoAnswer;
  switch (reason) {
    case LinkCloseReason::ProgramEnd: return texts::kJournalClosedAtEnd;
    case LinkCloseReason::LineDropped: return texts::kJournalClosedByLine;
    case LinkCloseReason::Operator: break;
  }
  return texts::kJournalClosedByOperator;
}

}  // namespace

bool IsCommandKind(RequestKind kind) {
  switch (kind) {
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
      return true;
    default:
      return false;
  }
}

void FormatCommandText(RequestKind kind, std::uint8_t firstArgument, std::uint8_t secondArgument,
                       const CommandSources& sources, char* text, std::size_t capacity) {
  if (capacity == 0) return;
  text[0] = '\0';
  std::size_t length = 0;
  if (const char* group = GroupOfSetpoints(kind)) {
    Append(text, capacity, &length, texts::kJournalSetpointsFormat, group);
    FieldList(kind, sources, text, capacity, &length);
    return;
  }
  switch (kind) {
    case RequestKind::WriteRegime: {
      const char* name = firstArgument >= 1 && firstArgument <= 5
                             ? texts::kJournalModeCommandNames[firstArgument]
                             : texts::kJournalUnknownMode;
      Append(text, capacity, &length, texts::kJournalModeCommandFormat, name,
             static_cast<unsigned>(firstArgument));
      return;
    }
    case RequestKind::SvrlStepUp: Append(text, capacity, &length, "%s", texts::kJournalStepUp); return;
    case RequestKind::SvrlStepDown:
      Append(text, capacity, &length, "%s", texts::kJournalStepDown);
      return;
    case RequestKind::WriteValve:
      Append(text, capacity, &length, texts::kJournalValveFormat, static_cast<unsigned>(firstArgument),
             secondArgument != 0 ? texts::kJournalValveOn : texts::kJournalValveOff);
      return;
    case RequestKind::WriteParameters:
      Append(text, capacity, &length, "%s", texts::kJournalParameters);
      FieldList(kind, sources, text, capacity, &length);
      return;
    case RequestKind::WriteFilterSettings:
      Append(text, capacity, &length, "%s", texts::kJournalFilterSettings);
      FieldList(kind, sources, text, capacity, &length);
      return;
    case RequestKind::WriteFilterSwitch:
      Append(text, capacity, &length, texts::kJournalFilterFormat,
             firstArgument != 0 ? texts::kJournalFilterOn : texts::kJournalFilterOff);
      return;
    default:
      return;
  }
}

void Journal::Preload(const std::vector<JournalEvent>& events) {
  std::lock_guard<std::mutex> guard(lock_);
  for (const JournalEvent& event : events) {
    if (events_.size() < kKeptEvents) {
      events_.push_back(event);
    } else {
      events_[added_ % kKeptEvents] = event;
    }
    ++added_;
  }
}

std::uint64_t Journal::CopySince(std::uint64_t seen, std::vector<JournalEvent>* out) const {
  std::lock_guard<std::mutex> guard(lock_);
  const std::uint64_t oldest = added_ - events_.size();
  for (std::uint64_t n = std::max(seen, oldest); n < added_; ++n) {
    out->push_back(events_.size() < kKeptEvents ? events_[n] : events_[n % kKeptEvents]);
  }
  return added_;
}

void Journal::AddLocked(JournalKind kind, const char* text) {
  JournalEvent event;
  event.time = clock_.Now();
  event.kind = kind;
  SetJournalText(event, text);
  if (events_.size() < kKeptEvents) {
    events_.push_back(event);
  } else {
    events_[added_ % kKeptEvents] = event;
  }
  ++added_;
  if (output_ != nullptr) output_->Post(event);
}

void Journal::UnconfirmAllLocked() {
  char text[kJournalTextCapacity + 64];  // cut to the event's capacity
  for (const Pending& command : pending_) {
    std::snprintf(text, sizeof text, texts::kJournalUnconfirmedFormat, command.text);
    AddLocked(JournalKind::Unconfirmed, text);
  }
  pending_.clear();
}

void Journal::RequestQueued(RequestKind kind, std::uint8_t firstArgument,
                            std::uint8_t secondArgument, const CommandSources& sources) {
  if (!IsCommandKind(kind)) return;
  Pending command;
  command.kind = kind;
  FormatCommandText(kind, firstArgument, secondArgument, sources, command.text, sizeof command.text);
  std::lock_guard<std::mutex> guard(lock_);
  AddLocked(JournalKind::Command, command.text);
  // The queue holds at most 22; more waiting means some were never served.
  if (pending_.size() >= static_cast<std::size_t>(kPendingCapacity)) pending_.erase(pending_.begin());
  pending_.push_back(command);
}

void Journal::LinkOpened(const char* name, std::uint32_t /*generation*/) {
  char text[kJournalTextCapacity];
  if (std::strcmp(name, kModemChannelName) == 0) {
    std::snprintf(text, sizeof text, "%s", texts::kJournalModemLinkOpened);
  } else {
    std::snprintf(text, sizeof text, texts::kJournalLinkOpenedFormat, name);
  }
  std::lock_guard<std::mutex> guard(lock_);
  failedAttempts_ = 0;
  closeReason_ = LinkCloseReason::Operator;
  AddLocked(JournalKind::Link, text);
}

void Journal::LinkReleased(std::uint32_t /*generation*/) {
  std::lock_guard<std::mutex> guard(lock_);
  // What was sent and not echoed will not be now.
  UnconfirmAllLocked();
  if (sessionActive_) {
    AddLocked(JournalKind::Session, texts::kJournalSessionEnded);
    sessionActive_ = false;
  }
  char text[kJournalTextCapacity];
  std::snprintf(text, sizeof text, texts::kJournalLinkClosedFormat,
                CloseReasonText(closeReason_, failedAttempts_ >= kAttemptsPerRequest));
  AddLocked(JournalKind::Link, text);
  closeReason_ = LinkCloseReason::Operator;
  failedAttempts_ = 0;
}

void Journal::ReadBackRefused(int field, const char* text, bool number) {
  char line[kJournalTextCapacity];
  std::snprintf(line, sizeof line,
                number ? texts::kJournalReadBackOutOfRangeFormat : texts::kJournalReadBackNotNumberFormat,
                field, text);
  std::lock_guard<std::mutex> guard(lock_);
  AddLocked(JournalKind::ReadBack, line);
}

void Journal::AttemptEnded(RequestKind kind, AttemptOutcome outcome) {
  std::lock_guard<std::mutex> guard(lock_);
  if (outcome == AttemptOutcome::Discarded) {
    // A disconnected reset flushed the queue: nothing waiting is sent now.
    UnconfirmAllLocked();
    return;
  }
  if (kind == RequestKind::RemoteConnect) return;
  failedAttempts_ = outcome == AttemptOutcome::Answered ? 0 : failedAttempts_ + 1;
}

void Journal::ReplyHandedOn(RequestKind kind) {
  if (!IsCommandKind(kind)) return;
  std::lock_guard<std::mutex> guard(lock_);
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->kind != kind) continue;
    char text[kJournalTextCapacity + 64];  // cut to the event's capacity
    std::snprintf(text, sizeof text, texts::kJournalConfirmedFormat, it->text);
    AddLocked(JournalKind::Confirmed, text);
    pending_.erase(it);
    return;
  }
}

void Journal::SessionOpened(const char* address) {
  char text[kJournalTextCapacity];
  std::snprintf(text, sizeof text, texts::kJournalSessionStartedFormat, address);
  std::lock_guard<std::mutex> guard(lock_);
  measuredInSession_ = false;
  mode_ = 0;
  failureCode_ = 0;
  mains_ = -1;
  sessionActive_ = true;
  AddLocked(JournalKind::Session, text);
}

void Journal::Measured(const Measurements& values) {
  char text[kJournalTextCapacity];
  std::lock_guard<std::mutex> guard(lock_);
  if (!measuredInSession_ || values.mode != mode_) {
    std::snprintf(text, sizeof text, texts::kJournalModeFormat, ReportedModeName(values.mode),
                  static_cast<unsigned>(values.mode));
    AddLocked(JournalKind::Mode, text);
  }
  if (values.failureCode != failureCode_) {
    if (failureCode_ != 0) {
      std::snprintf(text, sizeof text, texts::kJournalFailureWentFormat,
                    static_cast<unsigned>(failureCode_));
      AddLocked(JournalKind::Failure, text);
    }
    if (values.failureCode != 0) {
      std::snprintf(text, sizeof text, texts::kJournalFailureCameFormat,
                    static_cast<unsigned>(values.failureCode));
      AddLocked(JournalKind::Failure, text);
    }
  }
  measuredInSession_ = true;
  mode_ = values.mode;
  failureCode_ = values.failureCode;
}

void Journal::PowerStatusRead(std::uint8_t input) {
  const int lost = input & 1;
  std::lock_guard<std::mutex> guard(lock_);
  if (lost != mains_ && (lost == 1 || mains_ == 1)) {
    AddLocked(JournalKind::Mains, lost == 1 ? texts::kJournalMainsLost : texts::kJournalMainsBack);
  }
  mains_ = lost;
}

void Journal::LinkClosing(LinkCloseReason reason) {
  std::lock_guard<std::mutex> guard(lock_);
  closeReason_ = reason;
}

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
