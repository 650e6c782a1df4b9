// The host's clock: its wall time gives the local date the C library gives
// (the line log's stamps were the C library's local time before there was
// one clock), in a zone east and one west of UTC.
#include "posix/clock_posix.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <string>

#include "calendar/civil_time.h"

namespace {

// Sets TZ for the test and puts the old value back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
      had_ = true;
      old_ = old;
    }
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (had_) {
      ::setenv("TZ", old_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(PosixClock, TheWallTimeHasTheLocalOffsetAndDateOfTheCLibrary) {
  struct Case {
    const char* zone;
    std::int32_t offsetMinutes;
  };
  for (const Case& c : {Case{"<+03>-3", 180}, Case{"<-0530>5:30", -330}, Case{"UTC0", 0}}) {
    SCOPED_TRACE(c.zone);
    ZoneScope scope(c.zone);
    PosixClock clock;
    const WallTime now = clock.Now();
    EXPECT_EQ(now.utcOffsetMinutes, c.offsetMinutes);
    const time_t seconds = static_cast<time_t>(now.unixMs / 1000);
    struct tm local {};
    ASSERT_NE(::localtime_r(&seconds, &local), nullptr);
    const CivilTime civil = LocalCivilTime(now);
    EXPECT_EQ(civil.year, local.tm_year + 1900);
    EXPECT_EQ(civil.month, local.tm_mon + 1);
    EXPECT_EQ(civil.day, local.tm_mday);
    EXPECT_EQ(civil.hour, local.tm_hour);
    EXPECT_EQ(civil.minute, local.tm_min);
    EXPECT_EQ(civil.second, local.tm_sec);
    EXPECT_EQ(civil.millisecond, static_cast<int>(now.unixMs % 1000));
  }
}

TEST(PosixClock, APauseWithoutAStopReturnsTrueAndTheSteadyCountMovesOn) {
  PosixClock clock;
  const std::uint32_t before = clock.SteadyMs();
  EXPECT_TRUE(clock.Pause(5, nullptr));
  EXPECT_GE(clock.SteadyMs() - before, 5u);
}

}  // namespace
