// The alarms in the journal: the events a list's changes write, and the list
// rebuilt from a journal file, a damaged one included.
#include "alarms/alarm_journal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakes/virtual_clock.h"
#include "journal/journal_file.h"

namespace fs = std::filesystem;

namespace {

constexpr WallTime kStart{1797627598000, 180};

std::vector<JournalEvent> Events(const Journal& journal) {
  std::vector<JournalEvent> events;
  journal.CopySince(0, &events);
  return events;
}

TEST(AlarmJournal, EachChangeIsAnEventThatReadsBackAsItsAlarm) {
  VirtualClock clock;
  Journal journal(clock, nullptr);
  FailureCodes codes;
  codes.Parse("5 = Отказ датчика P2");
  JournalAlarmSink sink(journal, codes);
  AlarmList alarms;
  alarms.SetSink(&sink);
  alarms.FailureCodeRead(5, kStart);
  alarms.MainsInputRead(true, kStart);
  alarms.AcknowledgeAll(kStart, "Иванов; оператор");  // a name with the separator in it
  alarms.FailureCodeRead(30, kStart);
  const std::vector<JournalEvent> events = Events(journal);
  ASSERT_EQ(events.size(), 6u);
  EXPECT_STREQ(events[0].text, "Тревога: отказ, код 5 (Отказ датчика P2)");
  EXPECT_EQ(events[0].kind, JournalKind::Alarm);
  EXPECT_STREQ(events[1].text, "Тревога: пропадание сети");
  EXPECT_STREQ(events[2].text,
               "Квитировано: отказ, код 5 (Отказ датчика P2); оператор Иванов; оператор");
  EXPECT_STREQ(events[4].text, "Тревога снята: отказ, код 5 (Отказ датчика P2)");
  EXPECT_STREQ(events[5].text, "Тревога: отказ, код 30");

  struct Expected {
    JournalKind event;
    AlarmKind kind;
    int code;
  };
  const Expected expected[] = {
      {JournalKind::Alarm, AlarmKind::Failure, 5},
      {JournalKind::Alarm, AlarmKind::MainsLoss, 0},
      {JournalKind::Acknowledged, AlarmKind::Failure, 5},
      {JournalKind::Acknowledged, AlarmKind::MainsLoss, 0},
      {JournalKind::AlarmGone, AlarmKind::Failure, 5},
      {JournalKind::Alarm, AlarmKind::FailureSilent, 30},
  };
  for (std::size_t i = 0; i < events.size(); ++i) {
    AlarmEventFacts facts;
    ASSERT_TRUE(ParseAlarmEvent(events[i], &facts)) << i;
    EXPECT_EQ(facts.event, expected[i].event) << i;
    EXPECT_EQ(facts.kind, expected[i].kind) << i;
    EXPECT_EQ(facts.code, expected[i].code) << i;
  }
  AlarmEventFacts facts;
  ASSERT_TRUE(ParseAlarmEvent(events[2], &facts));
  EXPECT_EQ(facts.user, "Иванов; оператор");
}

TEST(AlarmJournal, TheListIsRebuiltFromADamagedFileAsItsWholeLinesLeftIt) {
  const fs::path path =
      fs::temp_directory_path() / ("orb-alarm-rebuild-" + std::to_string(::getpid()) + ".csv");
  {
    std::ofstream out(path, std::ios::binary);
    out << "\"Время / Time\",\"Вид / Kind\",\"Событие / Event\",\"Запись сеанса / Session "
           "record\"\r\n"
        << "2026-12-18T20:00:00+03:00,alarm,\"Тревога: отказ, код 5\",\r\n"
        << "2026-12-18T20:00:02+03:00,alarm,\"Тревога: пропадание сети\",\r\n"
        << "2026-12-18T20:00:04+03:00,alarm,\"Тревога: канал потерян\",\r\n"
        << "garbage line without fields\r\n"
        << "2026-12-18T20:00:05+03:00,alarm,\"Тревога: что-то иное\",\r\n"     // no alarm of ours
        << "2026-12-18T20:00:05+03:00,alarm,\"Тревога: отказ, код 999\",\r\n"  // out of range
        << "2026-12-18T20:00:06+03:00,ack,\"Квитировано: пропадание сети; оператор ivanov\",\r\n"
        << "2026-12-18T20:00:07+03:00,alarmgone,\"Тревога снята: канал потерян\",\r\n"
        << "2026-12-18T20:00:08+03:00,alarmgone,\"Тревога снята: пропадание сети\",\r\n"
        << "2026-12-18T20:00:09+03:00,ack,\"Квитировано: отказ, код 5; оператор ivanov\",\r\n"
        << "2026-12-18T20:00:10+03:00,alarmgone,\"Тревога снята: отказ, код 5\",\r\n"
        << "2026-12-18T20:00:11+03:00,alarm,\"Тревога: отказ, код 7\",\r\n"
        << "2026-12-18T20:00:12+03:00,ack,\"Квитировано: отказ, код 7; оп";  // cut while written
  }
  AlarmList alarms;
  RebuildAlarms(alarms, ReadJournalFile(path.string()));
  fs::remove(path);
  const std::vector<Alarm> rows = alarms.Ordered();
  // The failure 7 is active and unacknowledged (its acknowledgement was cut),
  // not known until a session; the link loss went unacknowledged; the mains
  // loss and the failure 5 went acknowledged and are no longer listed.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].kind, AlarmKind::Failure);
  EXPECT_EQ(rows[0].code, 7);
  EXPECT_EQ(rows[0].State(), AlarmState::ActiveUnacknowledged);
  EXPECT_TRUE(rows[0].unknown);
  EXPECT_EQ(rows[1].kind, AlarmKind::LinkLost);
  EXPECT_EQ(rows[1].State(), AlarmState::GoneUnacknowledged);
  EXPECT_EQ(rows[1].came.unixMs, 1797613204000);
  EXPECT_EQ(rows[1].went.unixMs, 1797613207000);
}

TEST(AlarmJournal, AnAcknowledgementAcrossARestartKeepsTheToneSilent) {
  AlarmList alarms;
  alarms.RestoreCame(AlarmKind::Failure, 5, kStart);
  alarms.RestoreAcknowledged(AlarmKind::Failure, 5, kStart, "ivanov");
  alarms.FailureCodeRead(5, kStart);  // the new session's first reply: still there
  EXPECT_FALSE(alarms.FailureToneSounds());
  EXPECT_EQ(alarms.UnacknowledgedCount(), 0);
}

// A round's alarm is its site's: the journal keeps the site, the rebuild
// gives it back, and a session elsewhere (another site, or one by hand)
// neither ends it nor is silenced by its acknowledgement.
TEST(AlarmJournal, ASitesAlarmIsOnlyItsSitesAcrossARestart) {
  VirtualClock clock;
  Journal journal(clock, nullptr);
  FailureCodes codes;
  JournalAlarmSink sink(journal, codes);
  AlarmList round;
  round.SetSink(&sink);
  round.SetSite("Центральная");
  round.FailureCodeRead(3, kStart);
  round.MainsInputRead(true, kStart);
  round.SetSite("");
  round.SessionEnded();

  AlarmList rebuilt;
  RebuildAlarms(rebuilt, Events(journal));
  rebuilt.FailureCodeRead(0, kStart);  // a session by hand: no failure, mains present
  rebuilt.MainsInputRead(false, kStart);
  const std::vector<Alarm> rows = rebuilt.Ordered();
  ASSERT_EQ(rows.size(), 2u);
  for (const Alarm& alarm : rows) {
    EXPECT_TRUE(alarm.active) << static_cast<int>(alarm.kind);
    EXPECT_STREQ(alarm.site, "Центральная");
  }

  // The same site's next session does end them.
  rebuilt.SetSite("Центральная");
  rebuilt.FailureCodeRead(0, kStart);
  rebuilt.MainsInputRead(false, kStart);
  for (const Alarm& alarm : rebuilt.Ordered()) EXPECT_FALSE(alarm.active);
}

}  // namespace
