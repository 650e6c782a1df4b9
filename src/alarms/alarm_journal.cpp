/*
 * Writes alarm events to the journal as lines of text and reads such lines back into alarm state.
 * Going out, the sink's methods build a subject from the alarm and put a prefix before it that
 * tells the event. Coming back, the event's kind picks the prefix to strip, and the rest is split
 * into alarm kind, code, site and user, which are replayed into the alarm list. Both directions
 * share the same text constants, so a change of wording must keep the two in step.
 */
#include "alarms/alarm_journal.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "screen/alarm_texts.h"

namespace {

bool StartsWith(const char* text, const char* prefix, const char** rest) {
  const std::size_t length = std::strlen(prefix);
  if (std::strncmp(text, prefix, length) != 0) return false;
  *rest = text + length;
  return true;
}

// Must give the prefix the sink writes for the same kind; nullptr marks an event that is no alarm
// event.
const char* PrefixOf(JournalKind kind) {
  switch (kind) {
    case JournalKind::Alarm:
      return texts::kAlarmCamePrefix;
    case JournalKind::AlarmGone:
      return texts::kAlarmWentPrefix;
    case JournalKind::Acknowledged:
      return texts::kAlarmAcknowledgedPrefix;
    default:
      return nullptr;
  }
}

// "отказ, код 5" and the code after it; false when `subject` is none.
bool ParseFailureSubject(const char* subject, std::uint8_t* code) {
  char head[64];
  // Printing code 0 gives one digit at the end, and cutting it leaves the fixed text. This works
  // only while the number is the last thing in the format.
  std::snprintf(head, sizeof head, texts::kAlarmSubjectFailureFormat, 0u);
  head[std::strlen(head) - 1] = '\0';  // the format's text before the number
  const char* rest = nullptr;
  if (!StartsWith(subject, head, &rest)) return false;
  unsigned value = 0;
  int digits = 0;
  // A fourth digit is read only so that it can be refused: 255 passes, 256 fails on its value and
  // 1234 on its length. The limit also keeps the sum from overflowing.
  for (; *rest >= '0' && *rest <= '9' && digits < 4; ++rest, ++digits) {
    value = value * 10 + static_cast<unsigned>(*rest - '0');
  }
  if (digits == 0 || digits > 3 || value < 1 || value > 255) return false;
  if (*rest != '\0' && *rest != ' ' && *rest != ';') return false;
  *code = static_cast<std::uint8_t>(value);
  return true;
}

bool ParseSubject(const char* subject, AlarmKind* kind, std::uint8_t* code) {
  // Both failure kinds are written with the same subject text, so the kind is derived from the
  // code.
  if (ParseFailureSubject(subject, code)) return FailureAlarmKind(*code, kind);
  for (int i = 0; i < kAlarmKindCount; ++i) {
    const char* rest = nullptr;
    // An empty text would be a prefix of every subject, so it is skipped; otherwise the first
    // match in table order wins.
    if (texts::kAlarmSubjects[i][0] == '\0' ||
        !StartsWith(subject, texts::kAlarmSubjects[i], &rest)) {
      continue;
    }
    *kind = static_cast<AlarmKind>(i);
    *code = 0;
    return true;
  }
  return false;
}

// The site's name of a subject "... [site]" (the part before an
// acknowledgement's user), empty when it names none.
std::string SiteOfSubject(const char* subject, std::size_t length) {
  const std::string_view text(subject, length);
  if (text.empty() || text.back() != ']') return std::string();
  const std::size_t open = text.rfind(" [");
  if (open == std::string_view::npos) return std::string();
  // The 3 counts the space and both brackets: in "X [North]" open is 1 and the size 9, so 5
  // characters are taken from position 3.
  return std::string(text.substr(open + 2, text.size() - open - 3));
}

void Note(Journal& journal, JournalKind kind, const char* prefix, const std::string& subject,
          const char* tail = "") {
  const std::string text = prefix + subject + tail;
  journal.Note(kind, text.c_str());
}

}  // namespace

std::string AlarmSubject(const Alarm& alarm, const FailureCodes& codes) {
  std::string subject;
  if (alarm.kind == AlarmKind::Failure || alarm.kind == AlarmKind::FailureSilent) {
    char text[64];
    std::snprintf(text, sizeof text, texts::kAlarmSubjectFailureFormat,
                  static_cast<unsigned>(alarm.code));
    subject = text;
    if (!codes.Meaning(alarm.code).empty()) subject += " (" + codes.Meaning(alarm.code) + ")";
  } else {
    subject = texts::kAlarmSubjects[static_cast<int>(alarm.kind)];
  }
  // The site goes last because SiteOfSubject looks for its closing bracket at the very end.
  if (alarm.site[0] != '\0') subject += std::string(" [") + alarm.site + "]";
  return subject;
}

std::string AlarmMeaning(const Alarm& alarm, const FailureCodes& codes) {
  if (alarm.kind == AlarmKind::Failure || alarm.kind == AlarmKind::FailureSilent) {
    return FailureMeaningText(codes, alarm.code);
  }
  return std::string();  // the kind says it all
}

// The facts are gathered in a local and copied out at the end, so a false return leaves the
// caller's untouched.
bool ParseAlarmEvent(const JournalEvent& event, AlarmEventFacts* facts) {
  const char* prefix = PrefixOf(event.kind);
  const char* subject = nullptr;
  if (prefix == nullptr || !StartsWith(event.text, prefix, &subject)) return false;
  AlarmEventFacts parsed;
  parsed.event = event.kind;
  if (!ParseSubject(subject, &parsed.kind, &parsed.code)) return false;
  if (event.kind == JournalKind::Acknowledged) {
    const char* by = std::strstr(subject, texts::kAlarmAcknowledgedBy);
    const char* next = by;
    while (next != nullptr) {  // the last one: a site's name may hold the text too
      by = next;
      next = std::strstr(by + 1, texts::kAlarmAcknowledgedBy);
    }
    if (by != nullptr) parsed.user = by + std::strlen(texts::kAlarmAcknowledgedBy);
    // The subject is cut where the user part starts, so that the site's bracket is its last
    // character again.
    parsed.site = SiteOfSubject(
        subject, by != nullptr ? static_cast<std::size_t>(by - subject) : std::strlen(subject));
  } else {
    parsed.site = SiteOfSubject(subject, std::strlen(subject));
  }
  *facts = parsed;
  return true;
}

// Replays the events in the order given, with their own times, and skips those that don't parse as
// alarm events.
void RebuildAlarms(AlarmList& alarms, const std::vector<JournalEvent>& events) {
  for (const JournalEvent& event : events) {
    AlarmEventFacts facts;
    if (!ParseAlarmEvent(event, &facts)) continue;
    switch (facts.event) {
      case JournalKind::Alarm:
        alarms.RestoreCame(facts.kind, facts.code, event.time, facts.site.c_str());
        break;
      case JournalKind::AlarmGone:
        alarms.RestoreWent(facts.kind, facts.code, event.time, facts.site.c_str());
        break;
      case JournalKind::Acknowledged:
        alarms.RestoreAcknowledged(facts.kind, facts.code, event.time, facts.user.c_str(),
                                   facts.site.c_str());
        break;
      default:
        break;
    }
  }
}

void JournalAlarmSink::AlarmCame(const Alarm& alarm) {
  Note(journal_, JournalKind::Alarm, texts::kAlarmCamePrefix, AlarmSubject(alarm, codes_));
}

void JournalAlarmSink::AlarmWent(const Alarm& alarm) {
  Note(journal_, JournalKind::AlarmGone, texts::kAlarmWentPrefix, AlarmSubject(alarm, codes_));
}

void JournalAlarmSink::AlarmAcknowledged(const Alarm& alarm) {
  const std::string by = std::string(texts::kAlarmAcknowledgedBy) + alarm.acknowledgedBy;
  Note(journal_, JournalKind::Acknowledged, texts::kAlarmAcknowledgedPrefix,
       AlarmSubject(alarm, codes_), by.c_str());
}
