/*
 * Builds the shift report as one UTF-8 HTML string, to which a function for each section appends
 * in page order; the inputs are only read. Two kinds of text meet here: the program's own native
 * texts, which Tag and Row convert and escape, and texts already in UTF-8, which go straight to
 * Utf8Row or AppendEscaped. Alarms take an extra step: journal events are first paired into rows
 * of came, went and acknowledged, and only then written out.
 */
#include "report/report_html.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "alarms/alarm_journal.h"
#include "report/report_svg.h"
#include "screen/alarm_texts.h"
#include "screen/native_text.h"
#include "screen/texts.h"

namespace {

// Print on A4; the text stays text (selectable), the charts scale to the page.
constexpr char kStyle[] =
    "@page { size: A4; margin: 12mm; }\n"
    "body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; color: #000; margin: 0; }\n"
    "@media screen { body { margin: 12px auto; max-width: 190mm; padding: 0 8px; } }\n"
    "h1 { font-size: 16pt; margin: 0 0 4pt 0; }\n"
    "h2 { font-size: 12pt; margin: 12pt 0 4pt 0; page-break-after: avoid; }\n"
    "table { border-collapse: collapse; width: 100%; }\n"
    "th, td { border: 1px solid #999; padding: 2pt 4pt; text-align: left; vertical-align: top; }\n"
    "th { background: #eee; }\n"
    "td.n { text-align: right; font-variant-numeric: tabular-nums; }\n"
    "tr { page-break-inside: avoid; }\n"
    // A time stays on one line at the page's width; the texts beside it wrap.
    "table.events td:first-child, table.alarms td:nth-child(2), table.alarms td:nth-child(3) "
    "{ white-space: nowrap; }\n"
    "figure { margin: 0 0 6pt 0; page-break-inside: avoid; }\n"
    "figcaption { font-weight: bold; }\n"
    "svg.trend { width: 100%; height: auto; display: block; }\n"
    "svg .frame { fill: #fff; stroke: #999; stroke-width: 1; }\n"
    "svg .curve { fill: none; stroke: #0040c0; stroke-width: 1.2; }\n"
    "svg .mark { stroke-width: 1; stroke-dasharray: 3 2; }\n"
    "svg text { font-size: 9px; font-family: Arial, Helvetica, sans-serif; }\n"
    "svg text.y { text-anchor: end; }\n"
    "svg text.x { text-anchor: middle; }\n"
    ".legend .key { border-left: 10px solid; padding-left: 4px; margin-right: 10px; }\n";

std::string Utf8(const std::string& native) {
  return Utf8FromNative(native);
}

// `tag` is written unescaped into both the opening and the closing tag, so it has to be a bare
// element name. Elements with a class are written out by hand for that reason.
void Tag(std::string& out, const char* tag, const std::string& native) {
  out += '<';
  out += tag;
  out += '>';
  AppendEscaped(out, Utf8(native));
  out += "</";
  out += tag;
  out += ">\n";
}

// A table row of `cell` elements, their texts already UTF-8.
void Utf8Row(std::string& out, const std::vector<std::string>& cells, const char* cell) {
  out += "<tr>";
  for (const std::string& text : cells) {
    out += '<';
    out += cell;
    out += '>';
    AppendEscaped(out, text);
    out += "</";
    out += cell;
    out += '>';
  }
  out += "</tr>\n";
}

// A table row of the program's own texts.
void Row(std::string& out, const std::vector<std::string>& cells, const char* cell = "td") {
  // Converted exactly once, here. Cells that are UTF-8 already must go to Utf8Row instead, or they
  // would be converted as if they were native.
  std::vector<std::string> utf8;
  utf8.reserve(cells.size());
  for (const std::string& text : cells) utf8.push_back(Utf8(text));
  Utf8Row(out, utf8, cell);
}

std::string TimeOf(WallTime time) {
  return FormatReportTime(time, true);
}

void AppendSite(std::string& out, const ReportInputs& inputs, WallTime writtenAt) {
  Tag(out, "h1", std::string(texts::kReportTitle) + " — " + texts::kReportProgram);
  out += "<table class=\"site\">\n";
  const ReportSite& site = inputs.site;
  // An empty address or link still gets its row, saying that it is not known; an empty site name
  // drops the row altogether.
  const auto known = [](const std::string& text) {
    return text.empty() ? std::string(texts::kReportNotKnown) : text;
  };
  if (!site.name.empty()) Row(out, {texts::kReportSiteName, site.name});
  Row(out, {texts::kReportAddress, known(site.address)});
  Row(out, {texts::kReportLink, known(site.link)});
  char span[128];
  // The temporary strings behind c_str() live until the end of this statement, so the pointers
  // hold for the call. A longer text is cut to fit the buffer.
  std::snprintf(span, sizeof span, texts::kReportSpanFormat,
                FormatReportTime(inputs.span.from).c_str(),
                FormatReportTime(inputs.span.to).c_str());
  Row(out, {texts::kReportSpanHeading, span});
  Row(out, {texts::kReportWrittenAt, FormatReportTime(writtenAt, true)});
  out += "</table>\n";
}

void AppendValues(std::string& out, const ReportInputs& inputs) {
  Tag(out, "h2", texts::kReportValuesHeading);
  if (inputs.rows.empty()) {
    Tag(out, "p", texts::kReportNoRows);
    return;
  }
  char count[64];
  // The format has to take exactly one std::size_t; the compiler may not be able to check it here.
  std::snprintf(count, sizeof count, texts::kReportRowsFormat, inputs.rows.size());
  Tag(out, "p", count);
  out += "<table class=\"values\">\n";
  Row(out, {texts::kReportValue, texts::kReportMinimum, texts::kReportMean, texts::kReportMaximum},
      "th");
  // In the order of ReportValue, since the loop casts its index to that type. Temperature comes
  // before flow here, the reverse of TrendValue.
  const std::string names[kReportValueCount] = {
      std::string("P1, ") + texts::kPressureUnit, std::string("P2, ") + texts::kPressureUnit,
      std::string(texts::kTemperatureName) + ", " + texts::kTemperatureUnit,
      std::string(texts::kFlowName) + ", " + texts::kFlowUnit};
  for (int i = 0; i < kReportValueCount; ++i) {
    double low = 0, high = 0, sum = 0;
    // Counts only the rows that have this value, and the mean divides by it: 2.0, a row without a
    // value and 4.0 give 3.00, not 2.00.
    std::size_t n = 0;
    for (const RecordRow& row : inputs.rows) {
      double v = 0;
      if (!ReportValueOf(row, static_cast<ReportValue>(i), &v)) continue;
      // The first value sets both bounds, so the initial 0 never takes part: 5 and 7 give a
      // minimum of 5, and values all below zero keep a maximum below zero.
      low = n == 0 ? v : std::min(low, v);
      high = n == 0 ? v : std::max(high, v);
      sum += v;
      ++n;
    }
    char cells[3][32] = {};
    // There may be rows and yet none with this value; then nothing is divided by zero and the
    // three cells say not known.
    if (n > 0) {
      std::snprintf(cells[0], sizeof cells[0], "%.2f", low);
      std::snprintf(cells[1], sizeof cells[1], "%.2f", sum / static_cast<double>(n));
      std::snprintf(cells[2], sizeof cells[2], "%.2f", high);
    }
    // Written by hand because Row cannot give the number cells the class that aligns them to the
    // right.
    out += "<tr><td>";
    AppendEscaped(out, Utf8(names[i]));
    out += "</td>";
    for (const char* cell : cells) {
      out += "<td class=\"n\">";
      out += n > 0 ? cell : Utf8(texts::kReportNotKnown);
      out += "</td>";
    }
    out += "</tr>\n";
  }
  out += "</table>\n";
}

void AppendTrends(std::string& out, const ReportInputs& inputs) {
  Tag(out, "h2", texts::kReportTrendsHeading);
  AppendMarkLegend(out);
  // The same order as the names in AppendValues, again indexed by ReportValue.
  const char* captions[kReportValueCount] = {"P1", "P2", texts::kTemperatureName, texts::kFlowName};
  for (int i = 0; i < kReportValueCount; ++i) {
    out += "<figure>\n";
    Tag(out, "figcaption",
        std::string(captions[i]) + ", " + ReportUnitOf(static_cast<ReportValue>(i)));
    // Goes in as markup, unescaped, inside the figure opened above.
    AppendTrendSvg(out, inputs, static_cast<ReportValue>(i));
    out += "</figure>\n";
  }
}

// One alarm of the span: its subject, when it came, went, and was acknowledged.
struct ReportAlarm {
  // Kind and code together identify an alarm when a later event looks for its row; the subject is
  // only shown.
  AlarmKind kind;
  std::uint8_t code;
  std::string subject;
  // An empty `went` or `acknowledged` means that no such event has been taken yet, and OpenAlarm
  // relies on it. `came` holds the not-known text when the row was opened by a later event.
  std::string came, went, acknowledged;
};

// Searches from the newest row back. An acknowledgement fits a row that has already gone, as long
// as it is not acknowledged: if an alarm came, went and came again, the first acknowledgement goes
// to the second row and another one to the first. The pointer is good only until `alarms` grows.
ReportAlarm* OpenAlarm(std::vector<ReportAlarm>& alarms, const AlarmEventFacts& facts,
                       bool forAcknowledgement) {
  for (auto it = alarms.rbegin(); it != alarms.rend(); ++it) {
    if (it->kind != facts.kind || it->code != facts.code) continue;
    if (forAcknowledgement ? it->acknowledged.empty() : it->went.empty()) return &*it;
  }
  return nullptr;
}

// The text of an alarm event after its prefix: the subject.
std::string SubjectOf(const JournalEvent& event, const char* prefix) {
  std::string text = event.text;
  // The text must be at least as long as the prefix, or substr throws.
  text = text.substr(std::strlen(prefix));
  // The last occurrence, so the same words inside the subject stay; what follows it is the user,
  // shown in the acknowledged column instead.
  const std::size_t by = text.rfind(texts::kAlarmAcknowledgedBy);
  if (event.kind == JournalKind::Acknowledged && by != std::string::npos) text.resize(by);
  return text;
}

// The alarm events in order into `alarms`: each came opens a row, each went
// and acknowledgement completes the latest open row of its alarm.
void TakeAlarmEvents(const std::vector<JournalEvent>& events, std::vector<ReportAlarm>& alarms) {
  for (const JournalEvent& event : events) {
    AlarmEventFacts facts;
    // The span's events hold other kinds as well; those that do not parse as alarm events are
    // passed over.
    if (!ParseAlarmEvent(event, &facts)) continue;
    if (facts.event == JournalKind::Alarm) {
      alarms.push_back({facts.kind, facts.code, SubjectOf(event, texts::kAlarmCamePrefix),
                        TimeOf(event.time), "", ""});
      continue;
    }
    const bool ack = facts.event == JournalKind::Acknowledged;
    ReportAlarm* alarm = OpenAlarm(alarms, facts, ack);
    if (alarm == nullptr) {  // it came before the journals read
      alarms.push_back(
          {facts.kind, facts.code,
           SubjectOf(event, ack ? texts::kAlarmAcknowledgedPrefix : texts::kAlarmWentPrefix),
           texts::kReportNotKnown, "", ""});
      // Taken after push_back, which may have moved the rows.
      alarm = &alarms.back();
    }
    // Any event that is neither a coming nor an acknowledgement counts as the alarm's going.
    if (ack) {
      alarm->acknowledged = TimeOf(event.time) + texts::kAlarmAcknowledgedBy + facts.user;
    } else {
      alarm->went = TimeOf(event.time);
    }
  }
}

// The alarms of the shift: those still there or not acknowledged when it
// began, then those of the span.
std::vector<ReportAlarm> AlarmsOfSpan(const ReportInputs& inputs) {
  std::vector<ReportAlarm> alarms;
  TakeAlarmEvents(inputs.earlierAlarmEvents, alarms);
  // Must stand between the two passes. An alarm that came at 07:50 and goes at 08:10, in a span
  // from 08:00, needs its open row for the second pass; dropping finished rows after that pass
  // would also drop alarms that ended within the span.
  alarms.erase(std::remove_if(
                   alarms.begin(), alarms.end(),
                   [](const ReportAlarm& a) { return !a.went.empty() && !a.acknowledged.empty(); }),
               alarms.end());
  TakeAlarmEvents(inputs.events, alarms);
  return alarms;
}

void AppendAlarms(std::string& out, const ReportInputs& inputs) {
  Tag(out, "h2", texts::kReportAlarmsHeading);
  const std::vector<ReportAlarm> alarms = AlarmsOfSpan(inputs);
  if (alarms.empty()) {
    Tag(out, "p", texts::kReportNoAlarms);
    return;
  }
  out += "<table class=\"alarms\">\n";
  // The style sheet keeps the second and third columns on one line by their position, so moving
  // the times to other columns means changing kStyle too.
  Row(out,
      {texts::kAlarmColumnKind, texts::kReportAlarmCame, texts::kReportAlarmWent,
       texts::kReportAlarmAcknowledged},
      "th");
  for (const ReportAlarm& alarm : alarms) {
    // A blank cell tells the reader that the events read hold no going or no acknowledgement for
    // this alarm.
    Row(out, {alarm.subject, alarm.came, alarm.went, alarm.acknowledged});
  }
  out += "</table>\n";
}

// The events of some kinds, a row each: time, kind, text.
void AppendEvents(std::string& out, const ReportInputs& inputs, const char* heading,
                  const char* none, std::initializer_list<JournalKind> kinds) {
  Tag(out, "h2", heading);
  // Collected apart, so that the table and its header row are written only if some event matches;
  // otherwise the `none` text stands alone.
  std::string rows;
  for (const JournalEvent& event : inputs.events) {
    bool wanted = false;
    for (JournalKind kind : kinds) wanted = wanted || event.kind == kind;
    if (!wanted) continue;
    // The label is looked up by the numeric value of the kind, so the labels must follow the order
    // of JournalKind and cover each kind asked for.
    Row(rows,
        {TimeOf(event.time), texts::kJournalKindLabels[static_cast<int>(event.kind)], event.text});
  }
  if (rows.empty()) {
    Tag(out, "p", none);
    return;
  }
  out += "<table class=\"events\">\n";
  Row(out, {texts::kReportTime, texts::kJournalColumnKind, texts::kReportEvent}, "th");
  out += rows;
  out += "</table>\n";
}

// Each round of the span: its file's table as it stands (UTF-8 cells).
void AppendRounds(std::string& out, const ReportInputs& inputs) {
  // Unlike the other sections, this one disappears with its heading when there is nothing to show.
  if (inputs.rounds.empty()) return;
  Tag(out, "h2", texts::kReportRoundsHeading);
  for (const ReportRound& round : inputs.rounds) {
    out += "<h3>";
    // The name is UTF-8 like the cells, so it bypasses Tag, which would convert it again.
    AppendEscaped(out, round.name);
    out += "</h3>\n<table class=\"events\">\n";
    for (std::size_t r = 0; r < round.rows.size(); ++r) {
      // The first row of the file's table serves as its header.
      Utf8Row(out, round.rows[r], r == 0 ? "th" : "td");
    }
    out += "</table>\n";
  }
}

void AppendRecords(std::string& out, const ReportInputs& inputs) {
  Tag(out, "h2", texts::kReportRecordsHeading);
  if (inputs.recordNames.empty()) {
    Tag(out, "p", texts::kReportNoRecords);
    return;
  }
  out += "<ul class=\"records\">\n";
  // These names go through Tag and so are taken as native text, unlike the names of the rounds.
  for (const std::string& name : inputs.recordNames) Tag(out, "li", name);
  out += "</ul>\n";
}

}  // namespace

// Works byte by byte, which suits UTF-8: the bytes of a multi-byte character are all 0x80 or above
// and match none of the cases. Apostrophes are left alone, so an attribute holding such text needs
// double quotes. Text must pass through once only, as a second pass turns "&amp;" into
// "&amp;amp;".
void AppendEscaped(std::string& out, const std::string& utf8) {
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // Control characters other than tab and line ends are not allowed in XML.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          // The cast in the test above matters where char is signed: a byte such as 0xD0 would be
          // negative there, and letters outside ASCII would turn into blanks.
          out += ' ';
        } else {
          out += c;
        }
    }
  }
}

std::string BuildShiftReportHtml(const ReportInputs& inputs, WallTime writtenAt) {
  std::string out;
  // Room to start with, to save copying while the string grows; a longer report still grows past
  // it.
  out.reserve(256 * 1024);
  // The declared charset holds for the whole string, so each section has to append UTF-8.
  out += "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>";
  AppendEscaped(out,
                Utf8(std::string(texts::kReportTitle) + " " + FormatReportTime(inputs.span.from) +
                     " – " + FormatReportTime(inputs.span.to)));
  out += "</title>\n<style>\n";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n";
  AppendSite(out, inputs, writtenAt);
  AppendValues(out, inputs);
  AppendTrends(out, inputs);
  AppendAlarms(out, inputs);
  // The kinds choose which events of the span are listed. Alarm and Acknowledged are in neither
  // this list nor the next, since AppendAlarms has paired them already.
  AppendEvents(out, inputs, texts::kReportCommandsHeading, texts::kReportNoCommands,
               {JournalKind::Command, JournalKind::Confirmed, JournalKind::Unconfirmed});
  AppendEvents(out, inputs, texts::kReportSessionsHeading, texts::kReportNotKnown,
               {JournalKind::Link, JournalKind::Session, JournalKind::Failure, JournalKind::Mains});
  AppendRounds(out, inputs);
  AppendRecords(out, inputs);
  out += "</body>\n</html>\n";
  return out;
}
