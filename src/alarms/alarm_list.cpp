/*
 * Holds the alarms in order of arrival and turns reported conditions into alarms that come, go and
 * are acknowledged. A public method takes the lock, looks for a matching alarm and hands the
 * change to the helpers ending in Locked, which must run with the lock already held, as one thread
 * cannot take a std::mutex twice. Coming, going and acknowledging each raise the generation and
 * can tell the sink; the Restore methods use the same helpers with the sink left out. An alarm
 * leaves the list once it has both gone and been acknowledged, in either order, or when a full
 * list needs room.
 */
#include "alarms/alarm_list.h"

#include <algorithm>
#include <cstring>

namespace {

// The last code whose failure blinks and sounds.
constexpr std::uint8_t kLastSoundingFailure = 26;

bool IsFailureKind(AlarmKind kind) {
  return kind == AlarmKind::Failure || kind == AlarmKind::FailureSilent;
}

// The kinds that turn unknown when the session ends; link and log alarms do not.
bool IsControllerKind(AlarmKind kind) {
  return IsFailureKind(kind) || kind == AlarmKind::MainsLoss;
}

void CopyCut(const char* text, char* out, std::size_t capacity) {
  // strncpy writes no terminator when the text fills the space, so the last byte is set by hand:
  // 64 bytes hold at most 63 of text.
  std::strncpy(out, text != nullptr ? text : "", capacity - 1);
  out[capacity - 1] = '\0';
}

// Active unacknowledged first, then the rest; the newest first in each.
bool ComesBefore(const Alarm& a, const Alarm& b) {
  const bool aFirst = a.State() == AlarmState::ActiveUnacknowledged;
  const bool bFirst = b.State() == AlarmState::ActiveUnacknowledged;
  if (aFirst != bFirst) return aFirst;
  if (a.came.unixMs != b.came.unixMs) return a.came.unixMs > b.came.unixMs;
  // Alarms of the same millisecond fall back on the id, which is unique, so the sorted order is
  // always the same.
  return a.id > b.id;
}

}  // namespace

bool FailureAlarmKind(std::uint8_t code, AlarmKind* kind) {
  // Code 0 makes no alarm and leaves *kind unset, so callers read it only after true. Code 26
  // gives Failure, 27 FailureSilent.
  if (code == 0) return false;
  *kind = code <= kLastSoundingFailure ? AlarmKind::Failure : AlarmKind::FailureSilent;
  return true;
}

void AlarmList::SetSink(AlarmChangeSink* sink) {
  std::lock_guard<std::mutex> guard(lock_);
  sink_ = sink;
}

void AlarmList::SetSite(const char* site) {
  std::lock_guard<std::mutex> guard(lock_);
  CopyCut(site, site_, sizeof site_);
}

// Ignores the site: one active LinkLost, NoReply or LogStopped alarm stands for the whole list.
Alarm* AlarmList::ActiveOfKindLocked(AlarmKind kind, std::uint8_t code) {
  for (Alarm& alarm : alarms_) {
    if (alarm.active && alarm.kind == kind && alarm.code == code) return &alarm;
  }
  return nullptr;
}

Alarm* AlarmList::ActiveOfSiteLocked(AlarmKind kind, std::uint8_t code, const char* site) {
  for (Alarm& alarm : alarms_) {
    if (alarm.active && alarm.kind == kind && alarm.code == code &&
        std::strcmp(alarm.site, site) == 0) {
      return &alarm;
    }
  }
  return nullptr;
}

// Needs no code, because a site's old failure is ended before its next one comes, so at most one
// is active per site.
Alarm* AlarmList::ActiveFailureLocked(const char* site) {
  for (Alarm& alarm : alarms_) {
    if (alarm.active && IsFailureKind(alarm.kind) && std::strcmp(alarm.site, site) == 0) {
      return &alarm;
    }
  }
  return nullptr;
}

void AlarmList::ComeLocked(AlarmKind kind, std::uint8_t code, WallTime now, bool notify) {
  MakeRoomLocked();
  Alarm alarm;
  // Raised before use, so the first id is 1 and 0 can mean that no alarm has come yet.
  alarm.id = ++lastId_;
  alarm.kind = kind;
  alarm.code = code;
  alarm.came = now;
  std::memcpy(alarm.site, site_, sizeof alarm.site);
  alarms_.push_back(alarm);
  ++generation_;
  if (notify && sink_ != nullptr) sink_->AlarmCame(alarms_.back());
}

void AlarmList::GoLocked(Alarm& alarm, WallTime now, bool notify) {
  alarm.active = false;
  alarm.unknown = false;
  alarm.went = now;
  ++generation_;
  // The sink is told before the pruning, which erases this alarm if it was already acknowledged.
  // After GoLocked returns, the caller's reference or pointer must not be used again.
  if (notify && sink_ != nullptr) sink_->AlarmWent(alarm);
  PruneLocked();
}

// Does not prune: AcknowledgeAll calls this while walking the vector, and an erase there would
// break the walk. Callers prune afterwards.
void AlarmList::AcknowledgeLocked(Alarm& alarm, WallTime now, const char* user, bool notify) {
  alarm.acknowledged = true;
  alarm.acknowledgedAt = now;
  CopyCut(user, alarm.acknowledgedBy, sizeof alarm.acknowledgedBy);
  ++generation_;
  if (notify && sink_ != nullptr) sink_->AlarmAcknowledged(alarm);
}

void AlarmList::PruneLocked() {
  // remove_if keeps the remaining alarms in order of arrival, which the searches for the oldest
  // and the latest depend on.
  alarms_.erase(std::remove_if(alarms_.begin(), alarms_.end(),
                               [](const Alarm& a) { return !a.active && a.acknowledged; }),
                alarms_.end());
}

void AlarmList::MakeRoomLocked() {
  if (alarms_.size() < kCapacity) return;
  // The oldest that has gone or was acknowledged; else the oldest of all.
  auto victim = std::find_if(alarms_.begin(), alarms_.end(), [](const Alarm& a) {
    return a.State() != AlarmState::ActiveUnacknowledged;
  });
  alarms_.erase(victim != alarms_.end() ? victim : alarms_.begin());
}

void AlarmList::FailureCodeRead(std::uint8_t code, WallTime now) {
  std::lock_guard<std::mutex> guard(lock_);
  lastFailureCode_ = code;
  Alarm* current = ActiveFailureLocked(site_);
  // The same code again is the same alarm, so nothing goes to the journal. The reply only confirms
  // an alarm left unknown by an ended session or by the rebuild.
  if (current != nullptr && current->code == code) {
    if (current->unknown) {
      current->unknown = false;
      ++generation_;
    }
    return;
  }
  // The old alarm goes before the new one comes, so the journal shows them in that order. Codes 5,
  // 7, 0 give: 5 comes; 5 goes and 7 comes; 7 goes and nothing follows.
  if (current != nullptr) GoLocked(*current, now, true);
  AlarmKind kind;
  if (FailureAlarmKind(code, &kind)) ComeLocked(kind, code, now, true);
}

void AlarmList::MainsInputRead(bool lost, WallTime now) {
  std::lock_guard<std::mutex> guard(lock_);
  Alarm* current = ActiveOfSiteLocked(AlarmKind::MainsLoss, 0, site_);
  // Still lost: no new alarm, only the doubt is removed. An input that is not lost ends the alarm,
  // and a loss without an active alarm starts one.
  if (current != nullptr && lost) {
    if (current->unknown) {
      current->unknown = false;
      ++generation_;
    }
  } else if (current != nullptr) {
    GoLocked(*current, now, true);
  } else if (lost) {
    ComeLocked(AlarmKind::MainsLoss, 0, now, true);
  }
}

void AlarmList::SessionOpened(WallTime now) {
  std::lock_guard<std::mutex> guard(lock_);
  if (Alarm* alarm = ActiveOfKindLocked(AlarmKind::NoReply, 0)) GoLocked(*alarm, now, true);
}

void AlarmList::SessionEnded() {
  std::lock_guard<std::mutex> guard(lock_);
  for (Alarm& alarm : alarms_) {
    // Alarms already unknown are passed over, so a repeated call does not move the generation.
    if (alarm.active && IsControllerKind(alarm.kind) && !alarm.unknown) {
      alarm.unknown = true;
      ++generation_;
    }
  }
}

void AlarmList::LinkOpened(WallTime now) {
  std::lock_guard<std::mutex> guard(lock_);
  if (Alarm* alarm = ActiveOfKindLocked(AlarmKind::LinkLost, 0)) GoLocked(*alarm, now, true);
}

void AlarmList::LinkLost(WallTime now) {
  std::lock_guard<std::mutex> guard(lock_);
  // An active alarm blocks a second one even when it is acknowledged, so repeated reports add
  // nothing.
  if (ActiveOfKindLocked(AlarmKind::LinkLost, 0) == nullptr) {
    ComeLocked(AlarmKind::LinkLost, 0, now, true);
  }
}

void AlarmList::RemoteConnectUnanswered(WallTime now) {
  std::lock_guard<std::mutex> guard(lock_);
  if (ActiveOfKindLocked(AlarmKind::NoReply, 0) == nullptr) {
    ComeLocked(AlarmKind::NoReply, 0, now, true);
  }
}

void AlarmList::LogStopped(WallTime now) {
  std::lock_guard<std::mutex> guard(lock_);
  if (ActiveOfKindLocked(AlarmKind::LogStopped, 0) == nullptr) {
    ComeLocked(AlarmKind::LogStopped, 0, now, true);
  }
}

void AlarmList::LogWritesAgain(WallTime now) {
  std::lock_guard<std::mutex> guard(lock_);
  if (Alarm* alarm = ActiveOfKindLocked(AlarmKind::LogStopped, 0)) GoLocked(*alarm, now, true);
}

bool AlarmList::Acknowledge(std::uint32_t id, WallTime now, const char* user) {
  std::lock_guard<std::mutex> guard(lock_);
  for (Alarm& alarm : alarms_) {
    if (alarm.id != id || alarm.acknowledged) continue;
    AcknowledgeLocked(alarm, now, user, true);
    // May erase the alarm just acknowledged, if it had gone, so the loop must not go on after
    // this.
    PruneLocked();
    return true;
  }
  return false;
}

int AlarmList::AcknowledgeAll(WallTime now, const char* user) {
  std::lock_guard<std::mutex> guard(lock_);
  int count = 0;
  for (Alarm& alarm : alarms_) {
    if (alarm.acknowledged) continue;
    AcknowledgeLocked(alarm, now, user, true);
    ++count;
  }
  PruneLocked();
  return count;
}

bool AlarmList::FailureToneSounds() const {
  std::lock_guard<std::mutex> guard(lock_);
  for (const Alarm& alarm : alarms_) {
    // Matching the last code read and the present site keeps an acknowledgement from muting
    // another code or another site's failure.
    if (alarm.active && alarm.kind == AlarmKind::Failure && alarm.code == lastFailureCode_ &&
        std::strcmp(alarm.site, site_) == 0) {
      return !alarm.acknowledged;
    }
  }
  // Without a matching alarm nothing is muted. This is also the answer for code 0 and the silent
  // codes, so true alone does not mean there is a failure.
  return true;
}

std::vector<Alarm> AlarmList::Ordered() const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<Alarm> ordered = alarms_;
  std::sort(ordered.begin(), ordered.end(), ComesBefore);
  return ordered;
}

int AlarmList::UnacknowledgedCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  // Counts alarms that have gone too, as long as nobody has acknowledged them.
  return static_cast<int>(std::count_if(alarms_.begin(), alarms_.end(),
                                        [](const Alarm& a) { return !a.acknowledged; }));
}

std::uint32_t AlarmList::NewestId() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lastId_;
}

std::uint64_t AlarmList::Generation() const {
  std::lock_guard<std::mutex> guard(lock_);
  return generation_;
}

void AlarmList::RestoreCame(AlarmKind kind, std::uint8_t code, WallTime came, const char* site) {
  std::lock_guard<std::mutex> guard(lock_);
  // A condition that came again without its end in the file: the older
  // stays active once only, the newer is the one that lasts.
  if (Alarm* older = ActiveOfSiteLocked(kind, code, site)) GoLocked(*older, came, false);
  // A site has one failure at a time: if 7 came after 5 with no end for 5, then 5 ends at the
  // moment 7 came.
  if (IsFailureKind(kind)) {
    if (Alarm* other = ActiveFailureLocked(site)) GoLocked(*other, came, false);
  }
  ComeLocked(kind, code, came, false);
  // ComeLocked stamped the present site on the new alarm; the one from the journal replaces it.
  CopyCut(site, alarms_.back().site, sizeof alarms_.back().site);
  // The journal cannot tell whether the condition still holds, so it stays unknown until a reply
  // confirms or ends it.
  if (IsControllerKind(kind)) alarms_.back().unknown = true;
}

void AlarmList::RestoreWent(AlarmKind kind, std::uint8_t code, WallTime went, const char* site) {
  std::lock_guard<std::mutex> guard(lock_);
  if (Alarm* alarm = ActiveOfSiteLocked(kind, code, site)) GoLocked(*alarm, went, false);
}

void AlarmList::RestoreAcknowledged(AlarmKind kind, std::uint8_t code, WallTime at,
                                    const char* user, const char* site) {
  std::lock_guard<std::mutex> guard(lock_);
  // The latest of its kind, code and site that is not acknowledged yet.
  for (auto it = alarms_.rbegin(); it != alarms_.rend(); ++it) {
    // Gone alarms match too, since an alarm can be acknowledged after its end; the pruning below
    // then removes it.
    if (it->kind != kind || it->code != code || it->acknowledged ||
        std::strcmp(it->site, site) != 0) {
      continue;
    }
    AcknowledgeLocked(*it, at, user, false);
    PruneLocked();
    return;
  }
}
