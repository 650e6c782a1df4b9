/*
 * Keeps the shown stretch as an end time and a span, and derives the start from them. Changes of
 * extent, span or end leave the end between EarliestEnd and LatestEnd, mostly through Clamp.
 * Scroll and ScrollTo translate between that end and scroll bar positions, so both must use the
 * same unit and last position.
 */
#include "records/trend_viewport.h"

#include <algorithm>
#include <cmath>

namespace {

// The scroll bar's range is a 32-bit int: a billion positions at most.
constexpr std::int64_t kMostPositions = 1000000000;
constexpr std::int64_t kFinestUnitMs = 1000;

}  // namespace

void TrendViewport::SetExtent(std::int64_t firstMs, std::int64_t lastMs) {
  // Asked before the extent changes: AtEnd compares with lastMs_, and once that has moved, a view
  // following the newest sample would no longer count as being at the end.
  const bool atEnd = AtEnd();
  firstMs_ = std::min(firstMs, lastMs);
  lastMs_ = std::max(firstMs, lastMs);
  if (atEnd) endMs_ = LatestEnd();
  spanMs_ = std::min(spanMs_, LongestSpanMs());
  Clamp();
}

std::int64_t TrendViewport::LongestSpanMs() const {
  return std::max(kLongestSpanAtLeastMs, LatestEnd() - firstMs_);
}

std::int64_t TrendViewport::EarliestEnd() const {
  // A span as long as the extent or longer shows all of it, its end at the end.
  return std::min(firstMs_ + spanMs_, LatestEnd());
}

void TrendViewport::Clamp() {
  endMs_ = std::clamp(endMs_, EarliestEnd(), LatestEnd());
}

void TrendViewport::SetSpan(std::int64_t spanMs) {
  spanMs_ = std::clamp(spanMs, kShortestSpanMs, LongestSpanMs());
  Clamp();
}

void TrendViewport::ZoomAt(bool in, double fraction) {
  if (!(fraction >= 0)) fraction = 0;  // NaN too
  if (fraction > 1) fraction = 1;
  const std::int64_t span = spanMs_;
  // With a span of 600000 and a fraction of 0.25 the anchor lies 150000 after the start. Zooming
  // in puts 225000 of the new 300000 after it, again a quarter from the left. Clamp may still
  // shift it near the ends of the extent.
  const std::int64_t anchor =
      StartMs() + static_cast<std::int64_t>(std::llround(fraction * static_cast<double>(span)));
  const std::int64_t wanted =
      in ? span / 2 : (span > LongestSpanMs() / 2 ? LongestSpanMs() : span * 2);
  spanMs_ = std::clamp(wanted, kShortestSpanMs, LongestSpanMs());
  const std::int64_t after =
      static_cast<std::int64_t>(std::llround((1 - fraction) * static_cast<double>(spanMs_)));
  endMs_ = anchor + after;
  Clamp();
}

void TrendViewport::ScrollBy(std::int64_t deltaMs) {
  // No overflow: the end stays within the extent, which a step cannot leave by more than itself.
  const std::int64_t room = deltaMs > 0 ? LatestEnd() - endMs_ : endMs_ - EarliestEnd();
  endMs_ += deltaMs > 0 ? std::min(deltaMs, room) : -std::min(-deltaMs, room);
  Clamp();
}

void TrendViewport::ToStart() {
  endMs_ = EarliestEnd();
}

void TrendViewport::ToEnd() {
  endMs_ = LatestEnd();
}

std::int64_t TrendViewport::ScrollUnitMs() const {
  const std::int64_t whole = LatestEnd() - firstMs_;
  // One second a position below an extent of 10^12 ms, coarser from there: 2 * 10^12 gives 2001.
  return std::max(kFinestUnitMs, whole / kMostPositions + 1);
}

ViewScroll TrendViewport::Scroll() const {
  ViewScroll scroll;
  const std::int64_t range = LatestEnd() - EarliestEnd();
  scroll.needed = range > 0;
  if (!scroll.needed) return scroll;
  const std::int64_t unit = ScrollUnitMs();
  scroll.page = static_cast<int>(std::max<std::int64_t>(1, spanMs_ / unit));
  // Rounded up so that a remainder has a position: a range of 2500 in units of 1000 gives 3, the
  // exact end, after the whole steps 0 to 2.
  const std::int64_t last = (range + unit - 1) / unit;
  scroll.maxPosition = static_cast<int>(last) + scroll.page - 1;
  scroll.position = static_cast<int>(AtEnd() ? last : (endMs_ - EarliestEnd()) / unit);
  return scroll;
}

void TrendViewport::ScrollTo(std::int64_t position) {
  const std::int64_t range = LatestEnd() - EarliestEnd();
  const std::int64_t unit = ScrollUnitMs();
  const std::int64_t last = (range + unit - 1) / unit;
  position = std::clamp<std::int64_t>(position, 0, last);
  endMs_ = position >= last ? LatestEnd() : EarliestEnd() + position * unit;
  Clamp();
}
