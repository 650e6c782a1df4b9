// What a shift report draws on: the session records and the journal events
// of its span, read from the record folder, and the site it is about.
#pragma once
#include <string>
#include <vector>

#include "journal/journal_file.h"
#include "records/session_record.h"
#include "report/report_span.h"

// The site, in the program's character set.
struct ReportSite {
  std::string address;  // the controller address text
  std::string link;     // "COM1", a phone number, ... ; empty when none is known
  std::string name;     // the site's name; empty when none is known
};

// A round's table from its file (orb-round-...csv): the header first, then
// a row per site; cells in UTF-8, as the file holds them.
struct ReportRound {
  std::string name;
  std::vector<std::vector<std::string>> rows;
};

struct ReportInputs {
  ReportSite site;
  ReportSpan span;
  std::vector<RecordRow> rows;           // of the span, in time order
  std::vector<std::string> recordNames;  // the records those rows came from
  std::vector<JournalEvent> events;      // of the span, in time order
  // The alarm events of the day before the span and of its first day up to
  // its start: an alarm that came before the shift and was still there, or
  // not yet acknowledged, when it began is part of the shift's report.
  std::vector<JournalEvent> earlierAlarmEvents;
  // The rounds that started within the span, in time order.
  std::vector<ReportRound> rounds;
};

// Reads the records and the day journals of `folder` that the span touches.
// A record file (a session's, or one part of a session split at midnight or
// at its size) is read when its rows reach into the span. Files that cannot
// be read, and damaged lines, are passed over.
ReportInputs GatherReportInputs(const std::string& folder, const ReportSpan& span,
                                const ReportSite& site);
