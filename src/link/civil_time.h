// The local date and time of a wall time, to the millisecond.
#pragma once
#include "link/clock.h"

struct CivilTime {
  int year, month, day, hour, minute, second, millisecond;
};
CivilTime LocalCivilTime(WallTime time);
