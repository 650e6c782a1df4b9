// The alarms in the event journal: each change of the list becomes an event
// ("Тревога: отказ, код 5 (Отказ датчика P2)", "Тревога снята: ...",
// "Квитировано: ...; оператор ivanov"), and at start the list is rebuilt
// from the events of the journal files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "alarms/alarm_list.h"
#include "alarms/failure_codes.h"
#include "journal/event_journal.h"
#include "journal/journal_file.h"

// What the alarm is about, as the journal and the report name it.
std::string AlarmSubject(const Alarm& alarm, const FailureCodes& codes);
// The meaning column of the list: a failure's meaning or "код 5"; empty
// for the other kinds, whose kind says what they are.
std::string AlarmMeaning(const Alarm& alarm, const FailureCodes& codes);

// An alarm event of the journal read back: its kind (Alarm, AlarmGone,
// Acknowledged), the alarm's kind and code, and who acknowledged it. False
// for any other event, and for an alarm event whose text is not one.
struct AlarmEventFacts {
  JournalKind event = JournalKind::Alarm;
  AlarmKind kind = AlarmKind::Failure;
  std::uint8_t code = 0;
  std::string user;
  std::string site;  // the "[site]" the subject ends in, empty for none
};
bool ParseAlarmEvent(const JournalEvent& event, AlarmEventFacts* facts);

// The list as the events left it, in their order: what came and did not go
// stays, acknowledged where an acknowledgement followed. Events that are
// not alarm events, or not well formed, are passed over.
void RebuildAlarms(AlarmList& alarms, const std::vector<JournalEvent>& events);

// Writes the list's changes into the journal.
class JournalAlarmSink final : public AlarmChangeSink {
 public:
  JournalAlarmSink(Journal& journal, const FailureCodes& codes)
      : journal_(journal), codes_(codes) {}
  void AlarmCame(const Alarm& alarm) override;
  void AlarmWent(const Alarm& alarm) override;
  void AlarmAcknowledged(const Alarm& alarm) override;

 private:
  Journal& journal_;
  const FailureCodes& codes_;
};
