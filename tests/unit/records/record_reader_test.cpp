// A session record read back for the trend window: whole, cut while it was
// written, damaged, empty and foreign files, blank lines, the files of
// earlier versions in both encodings and of later ones with other columns,
// each refusal with its cause, a session's parts joined; the rows as samples
// whose read-out gives the rows' values.
#include "records/record_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "records/trend_axis.h"
#include "screen/texts.h"

namespace {

// Builds the same row for the same index each time, so a test can write it and later compare
// against a fresh copy. Times are 2050 ms apart, and svrlActual, 100 plus the index, tells the
// rows apart. Row 0 alone has mains at -1 and row 3 alone has a failure code, so that a shift by
// one row shows.
RecordRow RowAt(int index) {
  RecordRow row;
  row.time = WallTime{1797606000000 + index * 2050LL, 180};
  row.values.p1 = 6.25f + 0.01f * static_cast<float>(index);
  row.values.p2 = 4.5f;
  row.values.temperature = -3.5f;
  row.values.flow = 1234.5f;
  row.values.svrlCalculated = 120;
  row.values.svrlActual = static_cast<std::uint16_t>(100 + index);
  row.values.failureCode = index == 3 ? 5 : 0;
  row.values.valveBits = 0x81;
  row.values.battery = 12.5f;
  row.values.mode = 3;
  row.mains = index == 0 ? -1 : 1;
  return row;
}

// The formatters fill the buffer and return the length written, which is then the count of
// characters to take. The arguments are evaluated before the string copies from the buffer, so it
// already holds the new line.
std::string RecordText(int rows) {
  char line[kRecordLineCapacity];
  std::string text(line, FormatRecordHeader(line, sizeof line));
  for (int i = 0; i < rows; ++i) text.append(line, FormatRecordRow(RowAt(i), line, sizeof line));
  return text;
}

RecordReading Read(const std::string& text) {
  return ReadRecordText(text.data(), text.size());
}

// The floats are compared exactly, so the text of a record must carry enough digits to give back
// the same value. A wrong count ends this helper before it indexes past the rows, but the calling
// test goes on.
void ExpectRowsMatch(const std::vector<RecordRow>& rows, int count) {
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const RecordRow expected = RowAt(i);
    EXPECT_EQ(rows[i].time.unixMs, expected.time.unixMs);
    EXPECT_EQ(rows[i].time.utcOffsetMinutes, 180);
    EXPECT_EQ(rows[i].values.p1, expected.values.p1);
    EXPECT_EQ(rows[i].values.temperature, expected.values.temperature);
    EXPECT_EQ(rows[i].values.svrlActual, expected.values.svrlActual);
    EXPECT_EQ(rows[i].values.failureCode, expected.values.failureCode);
    EXPECT_EQ(rows[i].values.valveBits, 0x81);
    EXPECT_EQ(rows[i].values.mode, 3);
    EXPECT_EQ(rows[i].mains, expected.mains);
  }
}

TEST(RecordReader, AWholeRecordGivesEveryRow) {
  const RecordReading reading = Read(RecordText(5));
  EXPECT_EQ(reading.status, RecordReadStatus::Whole);
  ExpectRowsMatch(reading.rows, 5);
}

TEST(RecordReader, ACutOrDamagedRecordStopsAtItsLastWholeRow) {
  const std::string whole = RecordText(5);
  // Cut in the middle of the fifth row (line 6).
  RecordReading reading = Read(whole.substr(0, whole.size() - 20));
  EXPECT_EQ(reading.status, RecordReadStatus::Cut);
  EXPECT_EQ(reading.stoppedAtLine, 6u);
  ExpectRowsMatch(reading.rows, 4);

  std::string damaged = whole;
  // Steps past three line ends, those of the header and of two rows, to the first character of the
  // third row.
  const std::size_t third = damaged.find('\n', damaged.find('\n', damaged.find('\n') + 1) + 1) + 1;
  // The time takes 29 characters and the comma one, so index 30 is the first character of p1: 6.27
  // becomes x.27, which is no number.
  damaged[third + 30] = 'x';  // inside the third row (line 4)
  reading = Read(damaged);
  EXPECT_EQ(reading.status, RecordReadStatus::Damaged);
  EXPECT_EQ(reading.stoppedAtLine, 4u);
  ExpectRowsMatch(reading.rows, 2);

  // The length is given because the bytes begin with a zero, at which a plain C string would end.
  // The bad line has its line end and comes before the unfinished "tail", so the record counts as
  // damaged and not as cut.
  std::string binary = whole.substr(0, third) + std::string("\0\x01\xff\r\n", 5) + "tail";
  reading = Read(binary);
  EXPECT_EQ(reading.status, RecordReadStatus::Damaged);
  ExpectRowsMatch(reading.rows, 2);
}

TEST(RecordReader, EmptyAndForeignFilesAreNoRecord) {
  const std::string header = RecordText(0);
  EXPECT_EQ(header.rfind("\xEF\xBB\xBF", 0), 0u) << "written in UTF-8 with its mark";
  // The header alone makes a file a whole record; rows are not required.
  EXPECT_EQ(Read(header).status, RecordReadStatus::Whole);  // a session without replies
  EXPECT_TRUE(Read(header).rows.empty());
  // Ten bytes, zeros among them, so again the length is given.
  const std::string utf16("\xFF\xFE\x12\x04\x40\x04\r\0\n\0", 10);
  const std::string journal =
      "\xEF\xBB\xBFВремя / Time,Вид / Kind\r\n2026-12-18T22:23:20+03:00,link\r\n";
  // In turn: nothing at all, other columns, a header that lost its line end and last character, a
  // doubled mark, zero bytes, UTF-16 text and a journal. A header broken off is no record, unlike
  // a row broken off, which leaves a cut one.
  for (const std::string& foreign :
       {std::string(), std::string("P1,P2\r\n1,2\r\n"), header.substr(0, header.size() - 3),
        std::string("\xEF\xBB\xBF") + header, std::string(4096, '\0'), utf16, journal}) {
    EXPECT_EQ(Read(foreign).status, RecordReadStatus::NotARecord);
  }
}

TEST(RecordReader, BlankLinesAndLineFeedsAreNoDamage) {
  const std::string whole = RecordText(4);
  // The start of the second row, after the line ends of the header and the first row.
  const std::size_t second = whole.find('\n', whole.find('\n') + 1) + 1;
  std::string lf = whole;
  // Removes the carriage return of each pair until no pair is left, keeping the line feeds.
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  const std::string cases[] = {
      whole + "\r\n",                                             // a blank line at the end
      whole + "\r\n\r\n  \r\n",                                   // several, one of spaces
      whole.substr(0, second) + "\r\n\n" + whole.substr(second),  // blank lines in the middle
      lf,                                                         // LF line ends throughout
  };
  for (const std::string& text : cases) {
    const RecordReading reading = Read(text);
    EXPECT_EQ(reading.status, RecordReadStatus::Whole);
    ExpectRowsMatch(reading.rows, 4);
  }
}

// The fixtures: the files of earlier versions (code page 1251; UTF-8
// without its mark and with LF ends, as an editor saves it), today's, and a
// later version's with a column this program does not know and one gone.
TEST(RecordReader, EveryEarlierHeaderInEitherEncodingReads) {
  // The folder is a macro that this test does not define; the build has to supply it.
  const std::string folder = ORB_RECORD_FIXTURES;
  for (const char* name : {"record-1251.csv", "record-utf8.csv", "record-utf8-lf-nomark.csv",
                           "record-later-columns.csv"}) {
    SCOPED_TRACE(name);
    const RecordReading reading = ReadRecordFile(folder + "/" + name);
    ASSERT_EQ(reading.status, RecordReadStatus::Whole);
    ASSERT_EQ(reading.rows.size(), 3u);
    const RecordRow& first = reading.rows[0];
    EXPECT_EQ(first.time.utcOffsetMinutes, 180);
    EXPECT_EQ(first.values.p1, 12.34f);
    EXPECT_EQ(first.values.temperature, -0.25f);
    // The largest value a 16-bit field can hold, so the upper limit itself must still be accepted.
    EXPECT_EQ(first.values.svrlActual, 65535);
    EXPECT_EQ(first.values.valveBits, 0x32);
    EXPECT_EQ(first.values.failureCode, 26);
    EXPECT_EQ(first.mains, -1);
    EXPECT_EQ(reading.rows[1].mains, 1);
    EXPECT_TRUE(std::isnan(reading.rows[2].values.p2));
    EXPECT_EQ(reading.rows[2].values.mode, 4);
    // The later version's file lacks the battery column, so its value stays 0 while the fields
    // around it still read correctly. This holds only if fields are matched to columns through the
    // header and not by a fixed position.
    const bool later = std::strcmp(name, "record-later-columns.csv") == 0;
    EXPECT_EQ(reading.rows[2].values.battery, later ? 0.0f : 12.5f)
        << "a column gone reads as none";
  }
}

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orb-reader-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code error;
    // Gives back the access that one test takes from this file. The other tests do not make it, so
    // the error goes into a variable instead of being thrown.
    std::filesystem::permissions(root_ / "locked.csv", std::filesystem::perms::owner_all, error);
    std::filesystem::remove_all(root_);
  }
  std::string Write(const char* name, const std::string& text) {
    // The stream is a temporary and closes at the end of the statement, so the text is in the file
    // before the path is returned. Writing to an existing name replaces its content. Binary mode
    // keeps the line ends as they are given.
    std::ofstream(root_ / name, std::ios::binary) << text;
    return (root_ / name).string();
  }
  std::filesystem::path root_;
};

TEST_F(RecordFileTest, EachRefusalNamesItsCause) {
  const std::string locked = Write("locked.csv", RecordText(2));
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  std::filesystem::create_directory(root_ / "orb-20261218-000000.csv");
  const std::string large = Write("large.csv", "");
  // One byte over the limit, the smallest size that must be refused. Growing the file this way
  // avoids writing that much data.
  std::filesystem::resize_file(large, kLargestRecordBytes + 1);  // sparse
  // Each case pairs a status with the text shown for it, so that two causes cannot end up under
  // the same message unnoticed. The folder bears a valid record name, so its name alone cannot be
  // what refuses it.
  struct Case {
    std::string path;
    RecordReadStatus status;
    const char* text;
  };
  const Case cases[] = {
      {(root_ / "absent.csv").string(), RecordReadStatus::Missing, texts::kRecordMissing},
      {"", RecordReadStatus::Missing, texts::kRecordMissing},
      {(root_ / "orb-20261218-000000.csv").string(), RecordReadStatus::Folder,
       texts::kRecordIsFolder},
      {large, RecordReadStatus::TooLarge, texts::kRecordTooLarge},
      {Write("notes.csv", "a,b\r\n"), RecordReadStatus::NotARecord, texts::kNotARecord},
      {Write("empty.csv", ""), RecordReadStatus::NotARecord, texts::kNotARecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const RecordReading reading = ReadRecordFile(c.path);
    EXPECT_EQ(reading.status, c.status);
    EXPECT_TRUE(RecordWasRefused(reading.status));
    EXPECT_STREQ(RecordRefusalText(reading.status), c.text);
  }
  if (::geteuid() != 0) {  // root reads whatever the permissions say
    EXPECT_EQ(ReadRecordFile(locked).status, RecordReadStatus::NoAccess);
  }
  // Checks the text apart from the file, so that it is covered for root too.
  EXPECT_STREQ(RecordRefusalText(RecordReadStatus::NoAccess), texts::kRecordNoAccess);
  // A record that was read has no refusal text, and the null pointer says so.
  EXPECT_EQ(RecordRefusalText(ReadRecordFile(Write("h.csv", RecordText(0))).status), nullptr);
}

TEST_F(RecordFileTest, ASessionsPartsAreFoundFromAnyOfThemAndJoined) {
  const std::string whole = RecordText(6);
  // Here the position is also the length of the header line, so that substr(0, header) is the
  // header that each part needs for itself.
  const std::size_t header = whole.find('\n') + 1;
  // The start of the third row: the first part gets rows one and two, the second part the other
  // four.
  const std::size_t third = whole.find('\n', whole.find('\n', header) + 1) + 1;
  Write("orb-20261218-222320.csv", whole.substr(0, third));
  Write("orb-20261218-222320.2.csv", whole.substr(0, header) + whole.substr(third));
  // Compared as text, .10 would come before .2. This part has only a header and must add no row
  // and no damage.
  Write("orb-20261218-222320.10.csv", whole.substr(0, header));  // ordered as numbers
  Write("orb-20261218-222320-Site.csv", whole);                  // another site's session
  Write("orb-20261218-222321.csv", whole);                       // another session
  // The search starts from a middle part, so it must look both ways and not just for higher
  // numbers.
  const std::vector<std::string> parts =
      SessionRecordParts((root_ / "orb-20261218-222320.2.csv").string());
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], (root_ / "orb-20261218-222320.csv").string());
  EXPECT_EQ(parts[1], (root_ / "orb-20261218-222320.2.csv").string());
  EXPECT_EQ(parts[2], (root_ / "orb-20261218-222320.10.csv").string());
  // Six rows in all show that the header of each later part is skipped and not taken for a damaged
  // row.
  RecordReading reading = ReadSessionRecord(parts);
  EXPECT_EQ(reading.status, RecordReadStatus::Whole);
  ExpectRowsMatch(reading.rows, 6);

  // A damaged later part keeps the rows before it; a file of no session is alone.
  Write("orb-20261218-222320.2.csv", whole.substr(0, header) + "damage\r\n");
  reading = ReadSessionRecord(parts);
  EXPECT_EQ(reading.status, RecordReadStatus::Damaged);
  EXPECT_EQ(reading.stoppedInPart, 1u);
  EXPECT_EQ(reading.stoppedAtLine, 2u);
  ExpectRowsMatch(reading.rows, 2);
  const std::string other = Write("notes.csv", whole);
  // A name outside the pattern gives a list of just that file, with the path unchanged.
  EXPECT_EQ(SessionRecordParts(other), std::vector<std::string>{other});
}

// Values that are not numbers, infinite or at the edge of the float range must survive the way
// through text. A row with a wrong count of fields or one out of range is refused as a whole.
TEST(RecordReader, RowsWithOddValuesReadBackOrAreRefused) {
  RecordRow row = RowAt(1);
  row.values.p2 = std::numeric_limits<float>::quiet_NaN();
  row.values.flow = -std::numeric_limits<float>::infinity();
  row.values.battery = std::numeric_limits<float>::max();
  char line[kRecordLineCapacity];
  const std::size_t length = FormatRecordRow(row, line, sizeof line);
  RecordRow back;
  // The parser takes a row without its line end, so the two characters of CR LF are left off.
  ASSERT_TRUE(ParseRecordRow(line, length - 2, &back));
  EXPECT_TRUE(std::isnan(back.values.p2));
  EXPECT_EQ(back.values.flow, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(back.values.battery, std::numeric_limits<float>::max());
  // Each row has a single fault, so a refusal points to one rule. Svrl must fit 16 bits, so 70000
  // fails, and the failure code must fit 8, so 256 fails.
  const char* bad[] = {
      "2026-12-18T19:20:01.234+03:00,1,2,3,4,5,6,00000000,0,,12.5",          // a field short
      "2026-12-18T19:20:01.234+03:00,1,2,3,4,5,6,0000000,0,,12.5,3",         // 7 valve bits
      "2026-12-18T19:20:01.234+03:00,1,2,3,4,70000,6,00000000,0,,12.5,3",    // Svrl too large
      "2026-12-18T19:20:01.234+03:00,1,2,3,4,5,6,00000000,256,,12.5,3",      // failure too large
      "2026-12-18 19:20:01,1,2,3,4,5,6,00000000,0,,12.5,3",                  // no ISO time
      "2026-12-18T19:20:01.234+03:00,1,2,3,4,5,6,00000000,0,,12.5,3,extra",  // a field more
  };
  for (const char* text : bad) EXPECT_FALSE(ParseRecordRow(text, std::strlen(text), &back)) << text;
}

// Follows a record the whole way to the screen: text to rows, rows to the store, store to a
// snapshot, and from there to the value shown at a point in time.
TEST(RecordReader, TheReadoutOfALoadedRecordGivesItsRows) {
  const RecordReading reading = Read(RecordText(40));
  ASSERT_EQ(reading.rows.size(), 40u);
  // Room for exactly as many samples as there are rows, so that none is pushed out and sample i is
  // row i.
  TrendStore store(reading.rows.size());
  FillTrendStore(reading.rows, store);
  TrendSnapshot snapshot(store.Capacity());
  store.CopyTo(snapshot);
  ASSERT_EQ(snapshot.Count(), 40u);
  // The first and last rows, the one with a failure code and one from the middle.
  for (int i : {0, 3, 17, 39}) {
    const RecordRow& row = reading.rows[static_cast<std::size_t>(i)];
    // Rows are 2050 ms apart, so a point 300 ms after row i is still 1750 ms from the next and
    // must find row i. The 3000 ms limit is wide enough not to decide the result.
    const long nearest = snapshot.Nearest(row.time.unixMs + 300, 3000);
    ASSERT_EQ(nearest, i);
    const TrendSample& sample = snapshot.At(static_cast<std::size_t>(nearest));
    char shown[32], expected[32];
    // Both values are compared as text with two decimals, the form in which the read-out shows
    // them.
    FormatAxisValue(sample.Value(TrendValue::P1), 2, shown, sizeof shown);
    FormatAxisValue(row.values.p1, 2, expected, sizeof expected);
    EXPECT_STREQ(shown, expected);
    // The curve is the actual value and not the calculated one, which is 120 in each row and
    // differs from the actual one in the four rows checked.
    EXPECT_EQ(sample.Value(TrendValue::Svrl), static_cast<float>(row.values.svrlActual));
    EXPECT_EQ(sample.failureCode, row.values.failureCode);
  }
}

}  // namespace
