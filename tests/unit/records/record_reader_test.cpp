// A session record read back for the trend window: whole, cut while it was
// written, damaged, empty and foreign files; the rows as samples whose
// read-out gives the rows' values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "records/record_reader.h"
#include "records/trend_axis.h"

namespace {

// Time, p1 and svrlActual change with the index, so a row that is lost, repeated or out of order
// shows up in ExpectRowsMatch. Rows are 2050 ms apart, which also puts milliseconds into the
// stamps: row 1 is 2.050 s after row 0.
RecordRow RowAt(int index) {
  RecordRow row;
  row.time = WallTime{1797606000000 + index * 2050LL, 180};
  row.values.p1 = 6.25f + 0.01f * static_cast<float>(index);
  row.values.p2 = 4.5f;
  row.values.temperature = -3.5f;
  row.values.flow = 1234.5f;
  row.values.svrlCalculated = 120;
  row.values.svrlActual = static_cast<std::uint16_t>(100 + index);
  // One row with a failure code among rows without, so that a code carried over to a neighbouring
  // row is noticed.
  row.values.failureCode = index == 3 ? 5 : 0;
  row.values.valveBits = 0x81;
  row.values.battery = 12.5f;
  row.values.mode = 3;
  // -1 stands for mains not yet known and is written as an empty field, so row 0 covers the empty
  // field and the others a filled one.
  row.mains = index == 0 ? -1 : 1;
  return row;
}

std::string RecordText(int rows) {
  char line[kRecordLineCapacity];
  // The formatter fills line while the arguments are evaluated, before the constructor copies from
  // it, so the order of the two arguments does not matter. The same holds for append below, which
  // reuses the buffer.
  std::string text(line, FormatRecordHeader(line, sizeof line));
  for (int i = 0; i < rows; ++i) text.append(line, FormatRecordRow(RowAt(i), line, sizeof line));
  return text;
}

RecordReading Read(const std::string& text) { return ReadRecordText(text.data(), text.size()); }

void ExpectRowsMatch(const std::vector<RecordRow>& rows, int count) {
  // Stops the helper, though not the calling test, before the loop can index past a short result.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const RecordRow expected = RowAt(i);
    EXPECT_EQ(rows[i].time.unixMs, expected.time.unixMs);
    EXPECT_EQ(rows[i].time.utcOffsetMinutes, 180);
    // Exact comparison on purpose: the text has to carry enough digits to give back the same
    // float.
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
  // The innermost find stops at the end of the header, the next at the end of row 1 and the outer
  // one at the end of row 2; one past that is the first byte of row 3.
  const std::size_t third = damaged.find('\n', damaged.find('\n', damaged.find('\n') + 1) + 1) + 1;
  // The time stamp takes 29 characters and a comma follows, so offset 30 is the first digit of P1.
  // Rows 4 and 5 are still whole, but reading stops at the damage and gives two rows.
  damaged[third + 30] = 'x';  // inside the third row (line 4)
  reading = Read(damaged);
  EXPECT_EQ(reading.status, RecordReadStatus::Damaged);
  EXPECT_EQ(reading.stoppedAtLine, 4u);
  ExpectRowsMatch(reading.rows, 2);

  // The length 5 is needed because the literal begins with a zero byte and would otherwise make an
  // empty string. The bad line has its line end, so the result is Damaged and not Cut, although
  // "tail" has none.
  std::string binary = whole.substr(0, third) + std::string("\0\x01\xff\r\n", 5) + "tail";
  reading = Read(binary);
  EXPECT_EQ(reading.status, RecordReadStatus::Damaged);
  ExpectRowsMatch(reading.rows, 2);
}

TEST(RecordReader, EmptyAndForeignFilesAreNoRecord) {
  const std::string header = RecordText(0);
  EXPECT_EQ(Read(header).status, RecordReadStatus::Whole);  // a session without replies
  EXPECT_TRUE(Read(header).rows.empty());
  // Cutting three characters takes the line end and the last letter of the header. An unfinished
  // header is therefore no record at all, not a cut one, and neither is a whole header behind a
  // byte order mark.
  for (const std::string& foreign :
       {std::string(), std::string("P1,P2\r\n1,2\r\n"), header.substr(0, header.size() - 3),
        std::string("\xEF\xBB\xBF") + header, std::string(4096, '\0')}) {
    EXPECT_EQ(Read(foreign).status, RecordReadStatus::NotARecord);
  }
  EXPECT_EQ(ReadRecordFile("/nonexistent/orb-20261218-000000.csv").status,
            RecordReadStatus::NotARecord);
}

TEST(RecordReader, RowsWithOddValuesReadBackOrAreRefused) {
  RecordRow row = RowAt(1);
  row.values.p2 = std::numeric_limits<float>::quiet_NaN();
  row.values.flow = -std::numeric_limits<float>::infinity();
  row.values.battery = std::numeric_limits<float>::max();
  char line[kRecordLineCapacity];
  const std::size_t length = FormatRecordRow(row, line, sizeof line);
  RecordRow back;
  // ParseRecordRow takes a row without its line end, so the two characters "\r\n" are left off.
  ASSERT_TRUE(ParseRecordRow(line, length - 2, &back));
  // NaN is not equal to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(back.values.p2));
  EXPECT_EQ(back.values.flow, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(back.values.battery, std::numeric_limits<float>::max());
  // Each text is a row of twelve fields with one thing wrong, so nothing else in it can be the
  // reason for the refusal.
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

TEST(RecordReader, TheReadoutOfALoadedRecordGivesItsRows) {
  const RecordReading reading = Read(RecordText(40));
  ASSERT_EQ(reading.rows.size(), 40u);
  // Capacity for exactly the rows read, so none is pushed out and the index in the snapshot equals
  // the index of the row.
  TrendStore store(reading.rows.size());
  FillTrendStore(reading.rows, store);
  TrendSnapshot snapshot(store.Capacity());
  store.CopyTo(snapshot);
  ASSERT_EQ(snapshot.Count(), 40u);
  for (int i : {0, 3, 17, 39}) {
    const RecordRow& row = reading.rows[static_cast<std::size_t>(i)];
    // 300 ms past a row, the next one is still 1750 ms away, so the row itself is the nearest and
    // well inside the 3000 ms limit.
    const long nearest = snapshot.Nearest(row.time.unixMs + 300, 3000);
    ASSERT_EQ(nearest, i);
    const TrendSample& sample = snapshot.At(static_cast<std::size_t>(nearest));
    char shown[32], expected[32];
    FormatAxisValue(sample.Value(TrendValue::P1), 2, shown, sizeof shown);
    FormatAxisValue(row.values.p1, 2, expected, sizeof expected);
    EXPECT_STREQ(shown, expected);
    // The trend shows svrlActual. The rows picked have 100, 103, 117 and 139 there, so
    // svrlCalculated, 120 in each row, cannot pass for it.
    EXPECT_EQ(sample.Value(TrendValue::Svrl), static_cast<float>(row.values.svrlActual));
    EXPECT_EQ(sample.failureCode, row.values.failureCode);
  }
}

}  // namespace
