/*
 * Maps samples to pixel columns and gathers what a plot needs from them in one pass per call.
 * TrendView::ColumnOf decides whether a sample is in view and where; BuildTrendColumns and
 * BuildTrendMarkers both rely on it, so lines and markers share the same columns. ColumnRange then
 * works on the finished columns. The caller owns the arrays, which must hold view.width entries.
 */
#include "records/trend_columns.h"

#include <cmath>

int TrendView::ColumnOf(std::int64_t timeMs) const {
  if (width <= 0 || endMs <= startMs || timeMs < startMs || timeMs >= endMs) return -1;
  // Multiplying before dividing keeps the precision: 500 ms into a span of 1000 ms over 300
  // columns is 500 * 300 / 1000 = column 150.
  const std::int64_t column = (timeMs - startMs) * width / (endMs - startMs);
  return column < width ? static_cast<int>(column) : width - 1;
}

std::int64_t TrendView::TimeOf(int column) const {
  if (width <= 0) return startMs;
  return startMs + (endMs - startMs) * column / width;
}

void BuildTrendColumns(const TrendSnapshot& samples, TrendValue value, const TrendView& view,
                       TrendColumn* columns, TrendEdge* before, TrendEdge* after) {
  for (int c = 0; c < view.width; ++c) columns[c] = TrendColumn{};
  TrendEdge lead, trail;
  // The column of the sample before the current one when it is drawn, else -1.
  int previousColumn = -1;
  for (std::size_t i = 0; i < samples.Count(); ++i) {
    const TrendSample& sample = samples.At(i);
    const int c = view.ColumnOf(sample.timeMs);
    const float v = sample.Value(value);
    // NaN and infinities are kept out of low and high, where comparisons with NaN would be false
    // and leave the extremes wrong.
    const bool finite = std::isfinite(v);
    const bool drawn = c >= 0 && finite;
    if (drawn) {
      TrendColumn& column = columns[c];
      const bool opens = !column.hasData;
      if (opens) {
        column.hasData = true;
        column.low = column.high = column.first = v;
        column.joinsPrevious = previousColumn >= 0 && !sample.gapBefore;
      } else {
        if (v < column.low) column.low = v;
        if (v > column.high) column.high = v;
      }
      column.last = v;
      // The column's line comes in from a sample before the view.
      if (opens && i > 0 && !sample.gapBefore && (!lead.present || c < lead.column)) {
        // Among columns entered from before the view the leftmost wins; sample order alone does
        // not settle that when times step backwards.
        const TrendSample& earlier = samples.At(i - 1);
        const float e = earlier.Value(value);
        if (earlier.timeMs < view.startMs && std::isfinite(e))
          lead = TrendEdge{true, c, earlier.timeMs, e};
      }
    } else if (previousColumn >= 0 && finite && !sample.gapBefore && sample.timeMs >= view.endMs &&
               (!trail.present || previousColumn > trail.column)) {
      // The line goes on to a sample after the view.
      trail = TrendEdge{true, previousColumn, sample.timeMs, v};
    }
    // A sample that is not finite or not in view resets this, so the next drawn sample does not
    // join across it.
    previousColumn = drawn ? c : -1;
  }
  // With no such neighbour the caller gets an edge whose present is false, not its old contents.
  if (before != nullptr) *before = lead;
  if (after != nullptr) *after = trail;
}

void BuildTrendMarkers(const TrendSnapshot& samples, const TrendView& view, std::uint8_t* markers) {
  for (int c = 0; c < view.width; ++c) markers[c] = 0;
  // Starts at 1 because a change needs a predecessor. That one may lie outside the view, so a
  // change at the view's first sample is still marked.
  for (std::size_t i = 1; i < samples.Count(); ++i) {
    const TrendSample& before = samples.At(i - 1);
    const TrendSample& sample = samples.At(i);
    const int c = view.ColumnOf(sample.timeMs);
    if (c < 0) continue;
    std::uint8_t bits = 0;
    if (sample.mode != before.mode) bits |= kModeMarker;
    if (sample.failureCode != before.failureCode) bits |= kFailureMarker;
    if (sample.valveBits != before.valveBits) bits |= kValveMarker;
    if (sample.mains >= 0 && before.mains >= 0 && sample.mains != before.mains)
      bits |= kMainsMarker;
    if (sample.gapBefore) bits |= kLinkMarker;
    // Samples sharing a column add their bits: a mode change (1) and a valve change (4) leave 5.
    markers[c] = static_cast<std::uint8_t>(markers[c] | bits);
  }
}

bool ColumnRange(const TrendColumn* columns, int width, float* low, float* high) {
  bool any = false;
  for (int c = 0; c < width; ++c) {
    if (!columns[c].hasData) continue;
    // The first column with data is taken without reading *low or *high, so the caller need not
    // set them; they stay untouched when the result is false.
    if (!any || columns[c].low < *low) *low = columns[c].low;
    if (!any || columns[c].high > *high) *high = columns[c].high;
    any = true;
  }
  return any;
}
