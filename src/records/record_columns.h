// The columns of a session record, in the order the program writes them:
// the one table that the header, the writer and the reader all follow. A
// new column is one more row here (appended, so that older programs that
// read by position see the columns they know first); the reader finds each
// column by its header, so older files with fewer columns and newer ones
// with columns it does not know still open.
#pragma once
#include <cstddef>
#include <string>

#include "records/session_record.h"

struct RecordColumn {
  // The column's header, "Russian / English", in the program's texts.
  const char* header;
  // Appends the row's field as CSV text (never quoted: numbers and stamps).
  bool (*write)(const RecordRow& row, char* buffer, std::size_t capacity, std::size_t* length);
  // Reads the field into the row; false when it is no value of the column.
  bool (*read)(const std::string& field, RecordRow* row);
};

extern const RecordColumn kRecordColumns[];
extern const int kRecordColumnCount;
// The column of the time stamp: every record has it.
constexpr int kRecordTimeColumn = 0;
