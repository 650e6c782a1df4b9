// The times of a session record file's first and last rows, read from the
// head and the tail of the file only: whether a file holds rows of a span
// is known without reading it whole.
#pragma once
#include <string>

#include "records/wall_time.h"

struct RecordTimeExtent {
  WallTime first;
  WallTime last;
};

// False when the file cannot be read, has no record header, or its head or
// tail holds no whole row (a short or damaged file, which is read whole).
bool ReadRecordTimeExtent(const std::string& path, RecordTimeExtent* extent);
