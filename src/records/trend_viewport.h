// The stretch of time the trend window shows: a span ending at a time, over
// the extent of the samples (their earliest and latest time, whatever their
// order in a file). Zooming keeps the time under the mouse where it is; the
// view never leaves the extent, so every sample stays reachable, and the
// longest span shows the whole extent. All times are 64-bit milliseconds;
// the scroll bar gets positions in units that fit its 32-bit range.
#pragma once
#include <cstdint>

// The positions of a scroll bar over the view: 0..maxPosition, `page` of
// them in view.
struct ViewScroll {
  bool needed = false;  // the extent is longer than the span
  int maxPosition = 0;  // nMax of the scroll bar (maxPosition >= page - 1)
  int page = 1;
  int position = 0;
};

class TrendViewport {
 public:
  static constexpr std::int64_t kShortestSpanMs = 60000;
  // The least span the longest may be (the live ring's 8 hours).
  static constexpr std::int64_t kLongestSpanAtLeastMs = 8 * 3600000LL;
  // Room after the latest sample, so that it lies inside the view.
  static constexpr std::int64_t kTailMs = 1000;

  // The samples' earliest and latest time; a view at the end stays at the
  // end (the live view follows the newest sample), any other stays where it
  // is, moved only as far as needed to lie within the extent.
  void SetExtent(std::int64_t firstMs, std::int64_t lastMs);
  // A span of its own (a button's); the end stays, within the extent.
  void SetSpan(std::int64_t spanMs);
  // Halves (in) or doubles the span, between the shortest and the longest,
  // keeping the time at `fraction` (0 left edge .. 1 right edge) of the view.
  void ZoomAt(bool in, double fraction);
  void ScrollBy(std::int64_t deltaMs);
  void ToStart();
  void ToEnd();

  std::int64_t StartMs() const { return endMs_ - spanMs_; }
  std::int64_t EndMs() const { return endMs_; }
  std::int64_t SpanMs() const { return spanMs_; }
  std::int64_t LongestSpanMs() const;
  bool AtEnd() const { return endMs_ == LatestEnd(); }

  ViewScroll Scroll() const;
  // The view at a position of Scroll(); the last position is the very end.
  void ScrollTo(std::int64_t position);

 private:
  std::int64_t LatestEnd() const { return lastMs_ + kTailMs; }
  std::int64_t EarliestEnd() const;
  std::int64_t ScrollUnitMs() const;
  void Clamp();

  std::int64_t firstMs_ = 0;
  std::int64_t lastMs_ = 0;
  std::int64_t spanMs_ = 10 * 60000;
  std::int64_t endMs_ = kTailMs;
};
