// The alarm list: the conditions the operator must see and acknowledge, each
// with when it came and went and whether it has been acknowledged. The poll
// thread and the interface thread both tell it what happened; the alarm
// window, the main window's flashing and the failure tone read it. One lock
// guards it, held for a few steps and never while a caller waits for
// anything else.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "link/clock.h"

enum class AlarmKind : std::uint8_t {
  Failure,        // a failure code 1..26: the indicator blinks, the tone sounds
  FailureSilent,  // a failure code 27..255: its text only
  MainsLoss,      // the mains-power input reports a loss
  LinkLost,       // the link was released other than by the operator
  NoReply,        // RemoteConnect had no reply
  LogStopped,     // the session record or the line log stopped writing
};
constexpr int kAlarmKindCount = 6;

enum class AlarmState : std::uint8_t {
  ActiveUnacknowledged,
  ActiveAcknowledged,
  GoneUnacknowledged,
};

constexpr std::size_t kAlarmUserCapacity = 64;
constexpr std::size_t kAlarmSiteCapacity = 64;

struct Alarm {
  std::uint32_t id = 0;  // unique in the list's life, in the order alarms came
  AlarmKind kind = AlarmKind::Failure;
  std::uint8_t code = 0;  // the failure code of a failure alarm, else 0
  WallTime came;
  WallTime went;  // when !active
  bool active = true;
  bool acknowledged = false;
  WallTime acknowledgedAt;
  char acknowledgedBy[kAlarmUserCapacity] = {};
  // A controller alarm while no session is open: whether it is still there
  // is not known until the next session's first reply.
  bool unknown = false;
  char site[kAlarmSiteCapacity] = {};  // the site's name, empty when none is known

  AlarmState State() const {
    if (!active) return AlarmState::GoneUnacknowledged;
    return acknowledged ? AlarmState::ActiveAcknowledged : AlarmState::ActiveUnacknowledged;
  }
};

// The kind of a failure code's alarm; none for code 0.
bool FailureAlarmKind(std::uint8_t code, AlarmKind* kind);

// What changed in the list, for the journal: an alarm came, went, or was
// acknowledged. Called with the list's lock held: it must not call back.
class AlarmChangeSink {
 public:
  virtual ~AlarmChangeSink() = default;
  virtual void AlarmCame(const Alarm& alarm) = 0;
  virtual void AlarmWent(const Alarm& alarm) = 0;
  virtual void AlarmAcknowledged(const Alarm& alarm) = 0;
};

class AlarmList {
 public:
  // Alarms kept at most; when full the oldest that has gone or was
  // acknowledged makes room (an active unacknowledged alarm never goes).
  static constexpr std::size_t kCapacity = 256;

  AlarmList() { alarms_.reserve(kCapacity); }

  // The journal of the changes; null for none (the rebuild at start).
  void SetSink(AlarmChangeSink* sink);
  // The site's name given to the alarms that come from now on.
  void SetSite(const char* site);

  // Poll thread: the failure code of a measurement reply of the session.
  // A change of code ends the old code's alarm and starts the new one's.
  void FailureCodeRead(std::uint8_t code, WallTime now);
  // Poll thread: the mains-power input of a power-status reply.
  void MainsInputRead(bool lost, WallTime now);
  // A session opened: RemoteConnect's no-reply alarm goes.
  void SessionOpened(WallTime now);
  // The session ended: the controller's alarms are not known until the next.
  void SessionEnded();
  void LinkOpened(WallTime now);
  // The link was released by the line or by a request left unanswered.
  void LinkLost(WallTime now);
  void RemoteConnectUnanswered(WallTime now);
  void LogStopped(WallTime now);
  void LogWritesAgain(WallTime now);

  // The operator's acknowledgement of alarm `id` (false when there is none
  // to acknowledge), or of all; `user` is who did it.
  bool Acknowledge(std::uint32_t id, WallTime now, const char* user);
  int AcknowledgeAll(WallTime now, const char* user);

  // Whether the failure tone of the reply just read sounds: as long as its
  // failure alarm is not acknowledged; once it is, the tone is silent until
  // the alarm goes and comes again or its code changes.
  bool FailureToneSounds() const;

  // The alarms in the list's order: active unacknowledged first, then the
  // rest; within each, the newest first.
  std::vector<Alarm> Ordered() const;
  int UnacknowledgedCount() const;
  // The id of the newest alarm that came; 0 before the first.
  std::uint32_t NewestId() const;
  // Grows with every change: a window redraws when it has moved.
  std::uint64_t Generation() const;

  // The rebuild at start, without the sink: an alarm that came at `came`
  // (active, unacknowledged, and not known while no session is open), its
  // end, its acknowledgement. The latest alarm of its kind and code is the
  // one that goes or is acknowledged.
  // `site`: the site the alarm came from, empty for none.
  void RestoreCame(AlarmKind kind, std::uint8_t code, WallTime came, const char* site = "");
  void RestoreWent(AlarmKind kind, std::uint8_t code, WallTime went, const char* site = "");
  void RestoreAcknowledged(AlarmKind kind, std::uint8_t code, WallTime at, const char* user,
                           const char* site = "");

 private:
  // With lock_ held.
  Alarm* ActiveOfKindLocked(AlarmKind kind, std::uint8_t code);
  // The controller's alarms are a site's own: a session at one site says
  // nothing of another's failure or mains.
  Alarm* ActiveOfSiteLocked(AlarmKind kind, std::uint8_t code, const char* site);
  Alarm* ActiveFailureLocked(const char* site);
  void ComeLocked(AlarmKind kind, std::uint8_t code, WallTime now, bool notify);
  void GoLocked(Alarm& alarm, WallTime now, bool notify);
  void AcknowledgeLocked(Alarm& alarm, WallTime now, const char* user, bool notify);
  // Drops the alarms that have gone and been acknowledged.
  void PruneLocked();
  void MakeRoomLocked();

  mutable std::mutex lock_;
  std::vector<Alarm> alarms_;
  AlarmChangeSink* sink_ = nullptr;
  char site_[kAlarmSiteCapacity] = {};
  std::uint32_t lastId_ = 0;
  std::uint64_t generation_ = 0;
  // The failure code of the last reply of the session; the tone follows it.
  std::uint8_t lastFailureCode_ = 0;
};
