// The journal's lines and its daily file: the CSV line and its reading
// back, a new file at local midnight, a cut last line, and the journal
// items of the record writer beside a session's record.
#include "journal/journal_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "journal/writer_journal_output.h"
#include "records/record_writer.h"
#include "screen/texts.h"

namespace fs = std::filesystem;

namespace {

// 2026-12-18 23:59:58 at UTC+03:00.
constexpr WallTime kBeforeMidnight{1797627598000, 180};

// Record name and site are left as the event's defaults, which appear as two empty fields at the
// end of a line.
JournalEvent EventAt(WallTime time, JournalKind kind, const char* text) {
  JournalEvent event;
  event.time = time;
  event.kind = kind;
  SetJournalText(event, text);
  return event;
}

// Binary mode keeps the byte order mark and the \r\n as they are, so the comparisons are byte for
// byte. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder path of the test's own, made from the process id and the test's name so that parallel
// runs do not meet. The folder is only cleared, not created; a test that puts files there
// beforehand creates it first. It has to be constructed inside a running test, as the name comes
// from the current one, and before any writer, so that it is removed after they are gone.
struct TempFolder {
  TempFolder() {
    path = fs::temp_directory_path() /
           ("orb-journal-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
  }
  ~TempFolder() { fs::remove_all(path); }
  fs::path path;
};

TEST(JournalFile, ALineCarriesTimeKindTextAndRecordAndReadsBack) {
  // The text holds both a comma and quotes: the whole field is quoted and each inner quote is
  // doubled. The site is quoted for its comma alone, while the record name needs no quotes.
  JournalEvent event =
      EventAt(kBeforeMidnight, JournalKind::Command, "Уставки PA: 35=05.00, 36=\"x\"");
  std::snprintf(event.recordName, sizeof event.recordName, "orb-20261218-235000.csv");
  std::snprintf(event.site, sizeof event.site, "Южная, 2");
  char line[1024];
  const std::size_t length = FormatJournalLine(event, line, sizeof line);
  EXPECT_EQ(std::string(line, length),
            "2026-12-18T23:59:58+03:00,command,\"Уставки PA: 35=05.00, 36=\"\"x\"\"\","
            "orb-20261218-235000.csv,\"Южная, 2\"\r\n");
  JournalEvent back;
  // The parser takes a line without its ending, so the two characters \r\n are cut from the
  // length.
  ASSERT_TRUE(ParseJournalLine(line, length - 2, &back));
  EXPECT_EQ(back.time.unixMs, event.time.unixMs);
  EXPECT_EQ(back.time.utcOffsetMinutes, 180);
  EXPECT_EQ(back.kind, JournalKind::Command);
  EXPECT_STREQ(back.text, event.text);
  EXPECT_STREQ(back.recordName, event.recordName);
  EXPECT_STREQ(back.site, event.site);

  // In turn: an empty line, the header, an unknown kind, a quoted field that is never closed, a
  // day that does not exist, and a time without its UTC offset.
  for (const char* bad :
       {"", "Время / Time,Вид / Kind,Событие / Event,Запись сеанса / Session record",
        "2026-12-18T23:59:58+03:00,nosuch,text,", "2026-12-18T23:59:58+03:00,link,\"cut",
        "2026-02-30T10:00:00+03:00,link,text,", "2026-12-18T23:59:58,link,text,"}) {
    EXPECT_FALSE(ParseJournalLine(bad, std::strlen(bad), &back)) << bad;
  }
}

TEST(JournalFile, EachLocalDayHasItsFileAndACutLastLineIsLeftOut) {
  TempFolder folder;
  {
    // The inner block destroys the file object before the test reads the files back.
    JournalDailyFile file;
    file.SetFolder(folder.path.string());
    EXPECT_TRUE(file.Write(EventAt(kBeforeMidnight, JournalKind::Link, "before")));
    // The offset stays at 180 minutes, so the day changes at local midnight and not at that of
    // UTC, where both times still fall on the 18th.
    WallTime after = kBeforeMidnight;
    after.unixMs += 3000;  // 00:00:01 of the 19th
    EXPECT_TRUE(file.Write(EventAt(after, JournalKind::Session, "after")));
  }
  const fs::path first = folder.path / "orb-journal-20261218.csv";
  const fs::path second = folder.path / "orb-journal-20261219.csv";
  ASSERT_TRUE(fs::exists(first));
  ASSERT_TRUE(fs::exists(second));
  const std::string header =
      "\xEF\xBB\xBFВремя / Time,Вид / Kind,Событие / Event,Запись сеанса / Session record,"
      "Объект / Site\r\n";
  EXPECT_EQ(ReadAll(first), header + "2026-12-18T23:59:58+03:00,link,before,,\r\n");
  EXPECT_EQ(ReadAll(second), header + "2026-12-19T00:00:01+03:00,session,after,,\r\n");

  // A line cut by a crash: left out when read, and closed before the next.
  { std::ofstream(second, std::ios::binary | std::ios::app) << "2026-12-19T00:00:02+03:00,mo"; }
  // Only the whole line counts; the cut one is passed over without spoiling the one before it.
  EXPECT_EQ(ReadJournalFile(second.string()).size(), 1u);
  {
    // A new object, as after a restart, meets the file with its cut last line. If it appended
    // straight after the cut, the new event would run into the broken line and be lost with it;
    // two events read back show that it does not.
    JournalDailyFile file;
    file.SetFolder(folder.path.string());
    WallTime later = kBeforeMidnight;
    later.unixMs += 5000;
    EXPECT_TRUE(file.Write(EventAt(later, JournalKind::Mains, "later")));
  }
  const std::vector<JournalEvent> events = ReadJournalFile(second.string());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_STREQ(events[0].text, "after");
  EXPECT_STREQ(events[1].text, "later");
  // A missing file is no error for the reader: it gives an empty list.
  EXPECT_TRUE(ReadJournalFile((folder.path / "absent.csv").string()).empty());
}

TEST(JournalFile, TheWriterNamesTheOpenSessionRecord) {
  TempFolder folder;
  StdRecordFile recordFile;
  RecordWriter writer(recordFile);
  WriterJournalOutput output{writer};
  ASSERT_TRUE(writer.Start(folder.path.string()));
  // Posted before the record begins, so its record name stays empty. The order of the posts
  // decides this, not the time, which is the same for both events.
  output.Post(EventAt(kBeforeMidnight, JournalKind::Link, "no session"));
  RecordItem begin;
  begin.kind = RecordItem::Kind::Begin;
  begin.session = 1;
  // The record's file name comes from this time: 23:59:58 on the 18th gives
  // orb-20261218-235958.csv, the name the second event must carry.
  begin.row.time = kBeforeMidnight;
  writer.Post(begin);
  output.Post(EventAt(kBeforeMidnight, JournalKind::Session, "in session"));
  writer.Drain();
  writer.Stop();
  const std::vector<JournalEvent> events =
      ReadJournalFile((folder.path / "orb-journal-20261218.csv").string());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_STREQ(events[0].recordName, "");
  EXPECT_STREQ(events[1].recordName, "orb-20261218-235958.csv");
  EXPECT_TRUE(fs::exists(folder.path / "orb-20261218-235958.csv"));
}

// The day files of earlier versions (code page 1251) and of later ones
// (a column more in the header, a field more than the header on a line).
TEST(JournalFile, EarlierAndLaterFilesRead) {
  const std::string folder = ORB_RECORD_FIXTURES;
  for (const char* name : {"journal-1251.csv", "journal-later-columns.csv"}) {
    SCOPED_TRACE(name);
    const std::vector<JournalEvent> events = ReadJournalFile(folder + "/" + name);
    // Both files begin with the same two events, and the texts are compared as UTF-8, so the one
    // in code page 1251 has to be converted on reading.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].kind, JournalKind::Session);
    EXPECT_STREQ(events[0].text, "Сеанс начат: адрес 0A");
    EXPECT_STREQ(events[0].recordName, "orb-20261218-222320.csv");
    EXPECT_STREQ(events[1].text, "Отказ: код 5");
  }
  const std::vector<JournalEvent> later = ReadJournalFile(folder + "/journal-later-columns.csv");
  ASSERT_EQ(later.size(), 3u);
  EXPECT_STREQ(later[2].text, "Канал закрыт: по команде оператора");
}

TEST(JournalFile, ADayBegunInCodePage1251GoesOnInIt) {
  TempFolder folder;
  fs::create_directories(folder.path);
  const fs::path day = folder.path / "orb-journal-20261218.csv";
  // A copy, because the write below appends to the file and the fixture must stay as it is.
  fs::copy_file(fs::path(ORB_RECORD_FIXTURES) / "journal-1251.csv", day);
  {
    JournalDailyFile file;
    file.SetFolder(folder.path.string());
    EXPECT_TRUE(file.Write(EventAt(kBeforeMidnight, JournalKind::Mains, "Сеть пропала")));
  }
  const std::string text = ReadAll(day);
  // These bytes are the new event's text in code page 1251. Appending it as UTF-8 would leave two
  // encodings in one file.
  EXPECT_NE(text.find("\xD1\xE5\xF2\xFC \xEF\xF0\xEE\xEF\xE0\xEB\xE0"), std::string::npos)
      << "the new line in code page 1251";
  const std::vector<JournalEvent> events = ReadJournalFile(day.string());
  // The two events of the fixture and the new one, all read back through the same conversion.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_STREQ(events[2].text, "Сеть пропала");
}

TEST(JournalFile, TodaysFileOutlivesDaysNamedYearsAhead) {
  TempFolder folder;
  fs::create_directories(folder.path);
  for (const char* future : {"orb-journal-20301230.csv", "orb-journal-20301231.csv"}) {
    std::ofstream(folder.path / future) << "x";
    // Each is 15 << 20 = 15728640 bytes long, 30 MiB for the two, but takes hardly any disk space.
    fs::resize_file(folder.path / future, std::uintmax_t{15} << 20);  // sparse
  }
  std::ofstream(folder.path / "orb-journal-20261217.csv") << "yesterday";
  JournalDailyFile file;
  file.SetFolder(folder.path.string());
  // By name the two future days are newer than today, so pruning by name order alone would reach
  // today's file before them. Each of the hundred writes must succeed and all their lines must
  // still be there at the end.
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(file.Write(EventAt(kBeforeMidnight, JournalKind::Link, "today")));
  }
  WallTime next = kBeforeMidnight;
  next.unixMs += 3000;  // a new day prunes again
  ASSERT_TRUE(file.Write(EventAt(next, JournalKind::Link, "tomorrow")));
  file.Close();
  EXPECT_EQ(ReadJournalFile((folder.path / "orb-journal-20261218.csv").string()).size(), 100u);
  // Yesterday's file is the one that goes, while today's and the next day's keep their lines.
  EXPECT_FALSE(fs::exists(folder.path / "orb-journal-20261217.csv"));
  EXPECT_EQ(ReadJournalFile((folder.path / "orb-journal-20261219.csv").string()).size(), 1u);
}

TEST(JournalFile, AJournalThatCannotBeWrittenIsToldOnce) {
  TempFolder folder;
  // A folder under the file's name makes every attempt to open it for writing fail, whatever
  // rights the test runs with.
  fs::create_directories(folder.path / "orb-journal-20261218.csv");  // a folder in its place
  StdRecordFile recordFile;
  RecordWriter writer(recordFile);
  WriterJournalOutput output{writer};
  ASSERT_TRUE(writer.Start(folder.path.string()));
  JournalEvent event = EventAt(kBeforeMidnight, JournalKind::Link, "lost");
  int told = 0;
  for (int i = 0; i < 3; ++i) {
    output.Post(event);
    writer.Drain();
    // Each of the three posts fails, but the outcome gives a text to show only for the first, so
    // the operator is not told again with every event.
    if (JournalStatusText(writer.TakeJournalOutcome()) != nullptr) ++told;
  }
  EXPECT_EQ(told, 1);
  // Written again, then failing on the next day: told again.
  fs::remove(folder.path / "orb-journal-20261218.csv");
  // The folder is out of the way, so this event is written. The success also ends the run of
  // failures, after which a new failure counts as news.
  output.Post(event);
  writer.Drain();
  EXPECT_EQ(writer.TakeJournalOutcome(), FileOutcome::Ok);
  fs::create_directories(folder.path / "orb-journal-20261219.csv");
  // Three seconds on is the 19th, where another folder blocks the day's file.
  event.time.unixMs += 3000;
  output.Post(event);
  writer.Drain();
  writer.Stop();
  EXPECT_STREQ(JournalStatusText(writer.TakeJournalOutcome()), texts::kJournalFailed);
  // Only the event posted after the folder was removed is there: the three that failed are not
  // kept and written later.
  EXPECT_EQ(ReadJournalFile((folder.path / "orb-journal-20261218.csv").string()).size(), 1u);
}

TEST(JournalFile, NamesOfJournalsAreTheirOwn) {
  char name[40];
  ASSERT_GT(JournalFileName(kBeforeMidnight, name, sizeof name), 0u);
  EXPECT_STREQ(name, "orb-journal-20261218.csv");
  EXPECT_EQ(std::strlen(name), kJournalFileNameLength);  // what the folder's length check adds
  EXPECT_TRUE(IsJournalFileName(name));
  // In turn: a session's record, a date of seven digits, a letter in place of the eighth digit,
  // and another extension.
  for (const char* other : {"orb-20261218-235958.csv", "orb-journal-2026121.csv",
                            "orb-journal-2026121x.csv", "orb-journal-20261218.txt"}) {
    EXPECT_FALSE(IsJournalFileName(other)) << other;
  }
}

}  // namespace
