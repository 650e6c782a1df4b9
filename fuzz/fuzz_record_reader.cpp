// A session record and a journal line read back from any bytes: a record
// gives rows only after a header that names its time column (the reader
// finds the columns by their headers), every row it gives reads back
// from its own formatted line, and it stops at the first line that is no row;
// a journal line that parses formats back to the same event.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "journal/journal_file.h"
#include "records/record_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  // The input as a record's rows after a real header.
  char header[kRecordLineCapacity];
  const std::size_t headerLength = FormatRecordHeader(header, sizeof header);
  std::string record(header, headerLength);
  record.append(bytes, size);
  const RecordReading reading = ReadRecordText(record.data(), record.size());
  FUZZ_CHECK(reading.status != RecordReadStatus::NotARecord);
  FUZZ_CHECK((reading.status == RecordReadStatus::Whole) == (reading.stoppedAtLine == 0));
  for (const RecordRow& row : reading.rows) {
    char line[kRecordLineCapacity];
    const std::size_t length = FormatRecordRow(row, line, sizeof line);
    FUZZ_CHECK(length > 2);
    RecordRow again;
    FUZZ_CHECK(ParseRecordRow(line, length - 2, &again));
    FUZZ_CHECK(again.time.unixMs == row.time.unixMs && again.values.mode == row.values.mode &&
               again.values.valveBits == row.values.valveBits && again.mains == row.mains);
  }
  // The bare input is no record unless its first line names the time
  // column ("Время / Time", in either encoding: its English half is ASCII).
  const RecordReading bare = ReadRecordText(bytes, size);
  const std::string_view firstLine(bytes, std::find(bytes, bytes + size, '\n') - bytes);
  FUZZ_CHECK(bare.status == RecordReadStatus::NotARecord ||
             firstLine.find("/ Time") != std::string_view::npos);

  JournalEvent event;
  if (ParseJournalLine(bytes, size, &event)) {
    char line[1024];
    const std::size_t length = FormatJournalLine(event, line, sizeof line);
    FUZZ_CHECK(length > 2);
    JournalEvent again;
    FUZZ_CHECK(ParseJournalLine(line, length - 2, &again));
    FUZZ_CHECK(again.time.unixMs == event.time.unixMs && again.kind == event.kind &&
               std::strcmp(again.text, event.text) == 0 &&
               std::strcmp(again.recordName, event.recordName) == 0);
  }
  return 0;
}
