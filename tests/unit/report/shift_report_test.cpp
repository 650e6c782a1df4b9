// The shift report of a scripted session: the session's records and journal
// written by the real record writer, then the report made on its thread. Its
// contents (site, span, values, alarms with their acknowledgement, the
// command and its echo, the marks, the record it drew on), and its form,
// parsed back by a real XML parser and by Python's HTML parser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "alarms/alarm_journal.h"
#include "fakes/virtual_clock.h"
#include "journal/event_journal.h"
#include "journal/writer_journal_output.h"
#include "panels/entry_fields.h"
#include "records/record_writer.h"
#include "report/report_file.h"
#include "report/report_html.h"
#include "screen/native_text.h"

namespace fs = std::filesystem;

namespace {

// 2026-12-18 08:00:00 at UTC+03:00.
constexpr WallTime kShiftStart{1797570000000, 180};
constexpr std::int64_t kMinute = 60 * 1000;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct ReportRig {
  ReportRig() {
    folder = fs::temp_directory_path() /
             ("orb-report-test-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    writer.Start(folder.u8string());
    clock.wallAtZero = kShiftStart;
    alarms.SetSink(&sink);
  }
  ~ReportRig() {
    writer.Stop();
    if (std::getenv("ORB_KEEP_REPORT") == nullptr) fs::remove_all(folder);
  }
  WallTime At(std::int64_t ms) {
    clock.nowMs = static_cast<std::uint32_t>(ms);
    return clock.Now();
  }
  void Row(std::int64_t ms, float p1, std::uint8_t failure, int mains) {
    RecordItem item;
    item.kind = RecordItem::Kind::Row;
    item.session = 1;
    item.row.time = At(ms);
    item.row.values.p1 = p1;
    item.row.values.p2 = 3.0f;
    item.row.values.temperature = 12.5f;
    item.row.values.flow = 100.0f;
    item.row.values.failureCode = failure;
    item.row.mains = mains;
    writer.Post(item);
  }
  // Ten minutes of a session from minute 60: a failure 5 from minute 63 to
  // 65, acknowledged at 64; the mains lost at 66; a mode command and its
  // echo at 61; the link lost at the end.
  void ScriptedSession() {
    constexpr std::uint32_t kSession = 1;
    At(60 * kMinute);
    journal.LinkOpened("COM1", 1);
    journal.SessionOpened("01", kSession);
    RecordItem begin;
    begin.kind = RecordItem::Kind::Begin;
    begin.session = 1;
    begin.row.time = At(60 * kMinute);
    writer.Post(begin);
    for (std::int64_t s = 0; s < 600; s += 2) {
      const std::int64_t ms = 60 * kMinute + s * 1000;
      const std::uint8_t failure = s >= 180 && s < 300 ? 5 : 0;
      const int mains = s >= 360 ? 1 : 0;
      At(ms);
      Measurements values;
      values.failureCode = failure;
      values.mode = 3;
      journal.Measured(values, kSession);
      journal.PowerStatusRead(static_cast<std::uint8_t>(mains), kSession);
      alarms.FailureCodeRead(failure, At(ms));
      alarms.MainsInputRead(mains != 0, At(ms));
      if (s == 60) {
        constexpr std::uint32_t kChange = 5;
        journal.RequestQueued(RequestKind::WriteRegime, 4, 0, sources, kSession, kChange);
        journal.ReplyHandedOn(RequestKind::WriteRegime, {1, kSession, kChange});
      }
      if (s == 240) alarms.AcknowledgeAll(At(ms), "ivanov");
      Row(ms, s == 100 ? 9.75f : 5.0f + static_cast<float>(s % 10) / 10.0f, failure, mains);
      if (s % 40 == 0) writer.Drain();  // the queue holds what seconds of replies bring
    }
    At(70 * kMinute);
    journal.LinkClosing(LinkCloseReason::LineDropped);
    journal.LinkReleased(1);
    alarms.LinkLost(At(70 * kMinute));
    RecordItem end;
    end.kind = RecordItem::Kind::End;
    end.session = 1;
    writer.Post(end);
    writer.Drain();
  }
  // Writes the report of `span` on the writer's thread and waits for it.
  FileOutcome Report(const ReportSpan& span, const fs::path& path) {
    ReportRequest request;
    request.folder = folder.u8string();
    request.path = path.u8string();
    request.span = span;
    request.site = {"01", "COM1", "ГРС Северная"};
    request.writtenAt = At(8 * 60 * kMinute);
    std::mutex lock;
    std::condition_variable written;
    bool done = false;
    FileOutcome outcome = FileOutcome::WriteFailed;
    EXPECT_TRUE(PostShiftReport(writer, request, [&](FileOutcome result) {
      std::lock_guard<std::mutex> guard(lock);
      outcome = result;
      done = true;
      written.notify_one();
    }));
    std::unique_lock<std::mutex> guard(lock);
    written.wait(guard, [&] { return done; });
    return outcome;
  }

  fs::path folder;
  StdRecordFile file;
  RecordWriter writer{file};
  VirtualClock clock;
  WriterJournalOutput output{writer};
  Journal journal{clock, &output};
  FailureCodes codes;
  JournalAlarmSink sink{journal, codes};
  AlarmList alarms;
  AddressText address;
  StoredTexts stored;
  FieldTextSources sources{address, stored};
};

TEST(ShiftReport, AScriptedSessionGivesItsSiteValuesAlarmsCommandsMarksAndRecord) {
  ReportRig rig;
  rig.ScriptedSession();
  const fs::path path = rig.folder / ReportFileName(rig.At(8 * 60 * kMinute));
  const ReportSpan span{kShiftStart, WallTime{kShiftStart.unixMs + 8 * 60 * kMinute, 180}};
  ASSERT_EQ(rig.Report(span, path), FileOutcome::Ok);
  EXPECT_EQ(path.filename().string(), "orb-report-20261218-1600.html");
  const std::string html = ReadAll(path);
  EXPECT_TRUE(IsWellFormedUtf8(html));
  const char* expected[] = {
      "ГРС Северная",
      "COM1",
      "с 18.12.2026 08:00 по 18.12.2026 16:00",
      "Измерений: 300",
      // P1 from 5.00 to 9.75, the others constant.
      "<td class=\"n\">5.00</td>",
      "<td class=\"n\">9.75</td>",
      "<td class=\"n\">12.50</td>",
      // The alarms with their times and the acknowledgement.
      "<td>отказ, код 5</td><td>18.12.2026 09:03:00</td><td>18.12.2026 09:05:00</td>"
      "<td>18.12.2026 09:04:00; оператор ivanov</td>",
      "<td>пропадание сети</td><td>18.12.2026 09:06:00</td><td></td><td></td>",
      "<td>канал потерян</td>",
      // The command and its echo.
      "Режим: QA (код 4)",
      "Подтверждено: Режим: QA (код 4)",
      "Канал закрыт: модемное соединение прервано",
      // The record it drew on.
      "<li>orb-20261218-090000.csv</li>",
  };
  for (const char* text : expected) EXPECT_NE(html.find(text), std::string::npos) << text;
  EXPECT_EQ(Count(html, "<svg"), 4);
  EXPECT_EQ(Count(html, "class=\"curve\""), 4);  // one unbroken line each
  // Per chart: a failure, a mains loss and a link drop.
  EXPECT_EQ(Count(html, "stroke=\"#d00000\""), 4);
  EXPECT_EQ(Count(html, "stroke=\"#d07000\""), 4);
  EXPECT_EQ(Count(html, "stroke=\"#707070\""), 4);
  // Self-contained: nothing from elsewhere.
  for (const char* link : {"http:", "https:", "src=", "href=", "@import", "url("}) {
    EXPECT_EQ(html.find(link), std::string::npos) << link;
  }

  // A real parser, twice: as XML (every element closed, every entity known)
  // and as HTML (no tag left open at the end).
  const std::string check =
      std::string(ORB_PYTHON) +
      " -c \"import sys, xml.etree.ElementTree as E, html.parser as H\n"
      "t = open(sys.argv[1], encoding='utf-8').read()\n"
      "r = E.fromstring(t.split('\\n', 1)[1])\n"
      "assert r.tag == 'html' and len(r.findall('.//svg')) == 4\n"
      "class P(H.HTMLParser):\n"
      "  def __init__(s): super().__init__(); s.open = []\n"
      "  def handle_starttag(s, t, a): s.open.append(t) if t not in ('meta',) else None\n"
      "  def handle_startendtag(s, t, a): pass\n"
      "  def handle_endtag(s, t): assert s.open.pop() == t, t\n"
      "p = P(); p.feed(t); p.close(); assert not p.open, p.open\" '" +
      path.string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);

  // A shift that begins after the failure went acknowledged, while the mains
  // loss lasts: the loss is the shift's, with the time it came; the failure
  // is not.
  const fs::path later = rig.folder / "later.html";
  const ReportSpan afterFailure{WallTime{kShiftStart.unixMs + 67 * kMinute, 180}, span.to};
  ASSERT_EQ(rig.Report(afterFailure, later), FileOutcome::Ok);
  const std::string carried = ReadAll(later);
  EXPECT_NE(carried.find("<td>пропадание сети</td><td>18.12.2026 09:06:00</td>"),
            std::string::npos);
  EXPECT_EQ(carried.find("<td>отказ, код 5</td>"), std::string::npos);
}

TEST(ShiftReport, AnEmptySpanIsStillAWholeReportAndAFolderThatFailsSaysSo) {
  ReportRig rig;
  const fs::path path = rig.folder / "empty.html";
  fs::create_directories(rig.folder);
  const ReportSpan span = LastHours(kShiftStart, 12);
  ASSERT_EQ(rig.Report(span, path), FileOutcome::Ok);
  const std::string html = ReadAll(path);
  for (const char* text :
       {"За смену нет измерений.", "За смену тревог не было.", "За смену команд не было.",
        "Нет записей сеансов за смену.", "</html>"}) {
    EXPECT_NE(html.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(rig.Report(span, rig.folder / "no-such-folder" / "r.html"), FileOutcome::OpenFailed);
}

TEST(ShiftReport, TheOperatorsTimesReadBackAndNonsenseIsRefused) {
  WallTime time;
  ASSERT_TRUE(ParseReportTime("18.12.2026 08:00", 180, &time));
  EXPECT_EQ(time.unixMs, kShiftStart.unixMs);
  EXPECT_EQ(FormatReportTime(time), "18.12.2026 08:00");
  for (const char* bad :
       {"", "18.12.2026", "31.11.2026 08:00", "29.02.2027 08:00", "18.12.2026 24:00",
        "18.12.2026 08:60", "18.12.2026 08:00 x", "-1.12.2026 08:00"}) {
    EXPECT_FALSE(ParseReportTime(bad, 180, &time)) << bad;
  }
}

}  // namespace
