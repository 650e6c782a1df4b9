// The alarm list as a state machine: each condition comes, goes, is
// acknowledged and comes again, with the list's rows and the failure tone
// after every step. Until the operator acknowledges, the tone follows the
// measurement replies' rule (codes 1..26 sound with every reply, 27..255 and
// 0 do not); an acknowledgement silences it until the alarm goes and comes
// again or its code changes.
#include "alarms/alarm_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Act {
  Failure,  // a measurement reply with failure code `value`
  Mains,    // a power-status reply, lost when `value` is not 0
  SessionOpen,
  SessionEnd,
  LinkOpen,
  LinkLost,
  NoReply,
  LogStop,
  LogAgain,
  AckNewest,  // the operator acknowledges the first row of the list
  AckAll,
};

struct Step {
  Act act;
  int value;
  const char* rows;  // the list after the step, in its order
  int tone;          // for a failure reply: 1 when the tone sounds; else -1
};

// "F5U" a failure 5 active unacknowledged, "S30A" a failure 27..255 active
// acknowledged, "MG" a mains loss gone unacknowledged, "?" while unknown.
std::string Rows(const AlarmList& alarms) {
  static const char kKinds[] = {'F', 'S', 'M', 'L', 'N', 'W'};
  static const char kStates[] = {'U', 'A', 'G'};
  std::string text;
  for (const Alarm& alarm : alarms.Ordered()) {
    if (!text.empty()) text += ' ';
    text += kKinds[static_cast<int>(alarm.kind)];
    if (alarm.code != 0) text += std::to_string(alarm.code);
    text += kStates[static_cast<int>(alarm.State())];
    if (alarm.unknown) text += '?';
  }
  return text;
}

// The tone of a failure reply as the measurement replies give it, then the
// list's say.
bool ToneSounds(const AlarmList& alarms, int code) {
  return code >= 1 && code <= 26 && alarms.FailureToneSounds();
}

void Run(AlarmList& alarms, const Step& step, std::int64_t t) {
  const WallTime now{1797627598000 + t * 2000, 180};
  switch (step.act) {
    case Act::Failure:
      alarms.FailureCodeRead(static_cast<std::uint8_t>(step.value), now);
      break;
    case Act::Mains:
      alarms.MainsInputRead(step.value != 0, now);
      break;
    case Act::SessionOpen:
      alarms.SessionOpened(now);
      break;
    case Act::SessionEnd:
      alarms.SessionEnded();
      break;
    case Act::LinkOpen:
      alarms.LinkOpened(now);
      break;
    case Act::LinkLost:
      alarms.LinkLost(now);
      break;
    case Act::NoReply:
      alarms.RemoteConnectUnanswered(now);
      break;
    case Act::LogStop:
      alarms.LogStopped(now);
      break;
    case Act::LogAgain:
      alarms.LogWritesAgain(now);
      break;
    case Act::AckNewest: {
      const std::vector<Alarm> rows = alarms.Ordered();
      ASSERT_FALSE(rows.empty());
      EXPECT_TRUE(alarms.Acknowledge(rows.front().id, now, "ivanov"));
      break;
    }
    case Act::AckAll:
      alarms.AcknowledgeAll(now, "ivanov");
      break;
  }
}

void RunTable(const std::vector<Step>& steps) {
  AlarmList alarms;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    Run(alarms, step, static_cast<std::int64_t>(i));
    SCOPED_TRACE("step " + std::to_string(i + 1));
    EXPECT_EQ(Rows(alarms), step.rows);
    if (step.tone >= 0) EXPECT_EQ(ToneSounds(alarms, step.value), step.tone == 1);
  }
}

TEST(AlarmList, AFailureSoundsUntilAcknowledgedAndAgainWhenItComesBackOrChangesCode) {
  RunTable({
      {Act::Failure, 0, "", 0},
      {Act::Failure, 5, "F5U", 1},
      {Act::Failure, 5, "F5U", 1},  // every reply sounds while unacknowledged
      {Act::AckNewest, 0, "F5A", -1},
      {Act::Failure, 5, "F5A", 0},  // silenced
      {Act::Failure, 7, "F7U", 1},  // a new code: the old alarm ends, acknowledged, and goes
      {Act::AckAll, 0, "F7A", -1},
      {Act::Failure, 0, "", 0},     // went after its acknowledgement: out of the list
      {Act::Failure, 7, "F7U", 1},  // came again: sounds again
      {Act::Failure, 0, "F7G", 0},  // went unacknowledged: stays
      {Act::Failure, 7, "F7U F7G", 1},
      {Act::AckAll, 0, "F7A", -1},  // the gone one leaves; the active stays acknowledged
  });
}

TEST(AlarmList, QuietCodesNeverSoundAndAChangeBetweenKindsEndsTheOldAlarm) {
  RunTable({
      {Act::Failure, 30, "S30U", 0},
      {Act::Failure, 5, "F5U S30G", 1},
      {Act::AckNewest, 0, "F5A S30G", -1},
      {Act::Failure, 200, "S200U S30G", 0},
      {Act::Failure, 5, "F5U S200G S30G", 1},  // acknowledged once, but came again
  });
}

TEST(AlarmList, ControllerAlarmsAreUnknownWithoutASessionUntilItsFirstReply) {
  RunTable({
      {Act::Failure, 5, "F5U", 1},
      {Act::Mains, 1, "MU F5U", -1},
      {Act::SessionEnd, 0, "MU? F5U?", -1},
      {Act::SessionOpen, 0, "MU? F5U?", -1},
      {Act::Failure, 5, "MU? F5U", 1},  // still there: the same alarm
      {Act::Mains, 0, "F5U MG", -1},    // gone at the first reply that says so
      {Act::AckAll, 0, "F5A", -1},
      {Act::SessionEnd, 0, "F5A?", -1},
      {Act::Failure, 6, "F6U", 1},  // another code in the new session
  });
}

TEST(AlarmList, LinkSessionAndFileAlarmsGoWhenTheirConditionEnds) {
  RunTable({
      {Act::LinkLost, 0, "LU", -1},
      {Act::LinkLost, 0, "LU", -1},  // once while it lasts
      {Act::NoReply, 0, "NU LU", -1},
      {Act::LinkOpen, 0, "NU LG", -1},
      {Act::SessionOpen, 0, "NG LG", -1},
      {Act::LogStop, 0, "WU NG LG", -1},
      {Act::AckNewest, 0, "WA NG LG", -1},
      {Act::LogAgain, 0, "NG LG", -1},
      {Act::AckAll, 0, "", -1},
  });
}

TEST(AlarmList, TheUnacknowledgedCountAndTheNewestAlarmFollowTheList) {
  AlarmList alarms;
  const WallTime now{1797627598000, 180};
  EXPECT_EQ(alarms.NewestId(), 0u);
  alarms.FailureCodeRead(5, now);
  alarms.MainsInputRead(true, now);
  EXPECT_EQ(alarms.UnacknowledgedCount(), 2);
  const std::uint32_t newest = alarms.NewestId();
  EXPECT_FALSE(alarms.Acknowledge(newest + 1, now, "x"));
  EXPECT_TRUE(alarms.Acknowledge(newest, now, "x"));
  EXPECT_FALSE(alarms.Acknowledge(newest, now, "x"));  // once
  EXPECT_EQ(alarms.UnacknowledgedCount(), 1);
  const std::vector<Alarm> rows = alarms.Ordered();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_STREQ(rows[1].acknowledgedBy, "x");
}

TEST(AlarmList, AFullListMakesRoomWithoutLosingAnUnacknowledgedActiveAlarm) {
  AlarmList alarms;
  WallTime now{1797627598000, 180};
  alarms.FailureCodeRead(5, now);  // stays active and unacknowledged throughout
  for (std::size_t i = 0; i < AlarmList::kCapacity + 10; ++i) {
    now.unixMs += 1000;
    alarms.LinkLost(now);
    alarms.LinkOpened(now);  // each one gone, unacknowledged
  }
  const std::vector<Alarm> rows = alarms.Ordered();
  EXPECT_EQ(rows.size(), AlarmList::kCapacity);
  EXPECT_EQ(rows.front().kind, AlarmKind::Failure);
}

}  // namespace
