// The clock of the records: the system time with the local offset of now.
#pragma once
#include "records/wall_time.h"

class Win32WallClock final : public WallClock {
 public:
  WallTime Now() override;
};
