// The view of the trend window: zooming at the mouse, the whole record after
// any sequence of zooms, every part reachable by the scroll bar, also over
// spans far beyond 2^31 seconds.
#include "records/trend_viewport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

constexpr std::int64_t kMinute = 60000;
constexpr std::int64_t kHour = 60 * kMinute;
// 20:00 to 06:00 of the next day (UTC).
constexpr std::int64_t kFirst = 1798833600000;
constexpr std::int64_t kLast = kFirst + 10 * kHour;

TrendViewport RecordView(std::int64_t first, std::int64_t last, std::int64_t span) {
  TrendViewport view;
  view.SetExtent(first, last);
  view.SetSpan(span);
  view.ToEnd();
  return view;
}

// The time at `fraction` of the view, as the window takes it from the mouse.
std::int64_t TimeAt(const TrendViewport& view, double fraction) {
  return view.StartMs() + static_cast<std::int64_t>(fraction * static_cast<double>(view.SpanMs()));
}

TEST(TrendViewport, ZoomKeepsTheTimeUnderTheMouse) {
  struct Case {
    bool in;
    double fraction;
  };
  const Case cases[] = {{true, 0.0}, {true, 0.3},  {true, 0.5},  {true, 0.95},
                        {true, 1.0}, {false, 0.2}, {false, 0.5}, {false, 0.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in ? "in at " : "out at ") + std::to_string(c.fraction));
    TrendViewport view = RecordView(kFirst, kLast, kHour);
    view.ScrollTo(view.Scroll().maxPosition / 2);  // mid-record, room on both sides
    const std::int64_t span = view.SpanMs();
    const std::int64_t before = TimeAt(view, c.fraction);
    view.ZoomAt(c.in, c.fraction);
    EXPECT_EQ(view.SpanMs(), c.in ? span / 2 : span * 2);
    EXPECT_NEAR(static_cast<double>(TimeAt(view, c.fraction)), static_cast<double>(before), 2.0);
  }
}

TEST(TrendViewport, ZoomAtTheMouseNearTheEndStaysInTheRecord) {
  // The mouse at 23:20 of a record shown whole: the view goes to 23:20, not to the end.
  TrendViewport view = RecordView(kFirst, kLast, 8 * kHour);
  const double fraction = static_cast<double>(kFirst + 200 * kMinute - view.StartMs()) /
                          static_cast<double>(view.SpanMs());
  for (int i = 0; i < 3; ++i) view.ZoomAt(true, fraction);
  EXPECT_EQ(view.SpanMs(), kHour);
  EXPECT_LE(view.StartMs(), kFirst + 200 * kMinute);
  EXPECT_GT(view.EndMs(), kFirst + 200 * kMinute);
  EXPECT_LT(view.EndMs(), kLast);
}

// After zooming out far enough, the whole extent is in view; before that,
// the view lies within it; End always reaches the latest sample and Home
// the earliest.
void ExpectSound(TrendViewport view, std::int64_t first, std::int64_t last) {
  EXPECT_GE(view.SpanMs(), TrendViewport::kShortestSpanMs);
  EXPECT_LE(view.SpanMs(), view.LongestSpanMs());
  if (view.SpanMs() >= last - first + TrendViewport::kTailMs) {
    EXPECT_LE(view.StartMs(), first);
    EXPECT_GT(view.EndMs(), last);
  } else {
    EXPECT_GE(view.EndMs(), first + view.SpanMs());
    EXPECT_LE(view.EndMs(), last + TrendViewport::kTailMs);
  }
  const ViewScroll scroll = view.Scroll();
  EXPECT_EQ(scroll.needed, view.SpanMs() < last - first + TrendViewport::kTailMs);
  EXPECT_GE(scroll.position, 0);
  EXPECT_LE(scroll.position, scroll.maxPosition - scroll.page + 1);
  view.ToEnd();
  EXPECT_GT(view.EndMs(), last);
  EXPECT_EQ(view.Scroll().position, scroll.needed ? scroll.maxPosition - scroll.page + 1 : 0);
  view.ToStart();
  EXPECT_LE(view.StartMs(), first);
}

TEST(TrendViewport, TheWholeRecordAfterHomeThreeInsAndEightOuts) {
  TrendViewport view = RecordView(kFirst, kLast, 8 * kHour);
  view.ToStart();
  for (int i = 0; i < 3; ++i) view.ZoomAt(true, 0.6);
  for (int i = 0; i < 8; ++i) view.ZoomAt(false, 0.6);
  EXPECT_EQ(view.SpanMs(), view.LongestSpanMs());
  EXPECT_LE(view.StartMs(), kFirst);
  EXPECT_GT(view.EndMs(), kLast);
  ExpectSound(view, kFirst, kLast);
}

TEST(TrendViewport, AnySequenceOfZoomsAndScrollsKeepsEveryPartReachable) {
  struct Extent {
    const char* what;
    std::int64_t first, last;
  };
  const Extent extents[] = {
      {"ten hours", kFirst, kLast},
      {"one sample", kFirst, kFirst},
      {"thirty days", kFirst, kFirst + 30 * 24 * kHour},
      {"a stamp in 9999", kFirst, 253402300799000},
      {"before 1970", -86400000, kFirst},
  };
  std::mt19937 random(24);
  for (const Extent& e : extents) {
    SCOPED_TRACE(e.what);
    TrendViewport view = RecordView(e.first, e.last, 10 * kMinute);
    for (int step = 0; step < 400; ++step) {
      const double fraction = static_cast<double>(random() % 1001) / 1000.0;
      switch (random() % 6) {
        case 0:
        case 1:
          view.ZoomAt(true, fraction);
          break;
        case 2:
        case 3:
          view.ZoomAt(false, fraction);
          break;
        case 4:
          view.ScrollBy((static_cast<std::int64_t>(random() % 21) - 10) * view.SpanMs() / 10);
          break;
        default:
          view.ScrollTo(static_cast<std::int64_t>(random() % 1000000) * 4096);
          break;
      }
      ExpectSound(view, e.first, e.last);
      if (HasFailure()) return;
    }
    for (int i = 0; i < 64; ++i) view.ZoomAt(false, 0.5);
    EXPECT_EQ(view.SpanMs(), view.LongestSpanMs());
    EXPECT_LE(view.StartMs(), e.first);
    EXPECT_GT(view.EndMs(), e.last);
  }
}

TEST(TrendViewport, TheScrollBarReachesBothEndsOfAHugeSpan) {
  // Over 2^31 seconds: the positions fit the scroll bar's int, the last is the very end.
  TrendViewport view = RecordView(kFirst, 253402300799000, kHour);
  const ViewScroll scroll = view.Scroll();
  ASSERT_TRUE(scroll.needed);
  EXPECT_GT(scroll.maxPosition, 0);
  EXPECT_EQ(scroll.position, scroll.maxPosition - scroll.page + 1);
  view.ScrollTo(0);
  EXPECT_EQ(view.StartMs(), kFirst);
  view.ScrollTo(scroll.maxPosition);
  EXPECT_EQ(view.EndMs(), 253402300799000 + TrendViewport::kTailMs);
  view.ScrollTo(scroll.position / 2);
  EXPECT_GT(view.StartMs(), kFirst);
  EXPECT_LT(view.EndMs(), 253402300799000);
}

TEST(TrendViewport, TheLiveViewFollowsTheNewestSampleUntilScrolledBack) {
  TrendViewport view = RecordView(kFirst, kFirst + kHour, 10 * kMinute);
  view.SetExtent(kFirst, kFirst + kHour + kMinute);
  EXPECT_EQ(view.EndMs(), kFirst + kHour + kMinute + TrendViewport::kTailMs);
  view.ScrollBy(-20 * kMinute);
  const std::int64_t end = view.EndMs();
  view.SetExtent(kFirst, kFirst + kHour + 2 * kMinute);
  EXPECT_EQ(view.EndMs(), end);
  view.ToEnd();
  view.SetExtent(kFirst, kFirst + kHour + 3 * kMinute);
  EXPECT_TRUE(view.AtEnd());
}

}  // namespace
