// Reduces the samples in view to one entry per pixel column: the least and
// greatest value of the column, its first and last value, and whether its
// first sample joins the sample before. A spike of one sample is the extreme
// of its column and so is always drawn.
#pragma once
#include <cstdint>

#include "records/trend_store.h"

struct TrendColumn {
  bool hasData = false;
  // The first sample of this column continues the line of the previous
  // sample, which lies in an earlier column in view.
  bool joinsPrevious = false;
  float low = 0, high = 0, first = 0, last = 0;
};

// Events marked on the time axis.
enum TrendMarker : std::uint8_t {
  kModeMarker = 1,     // the control mode changed
  kFailureMarker = 2,  // a failure code came or went (or changed)
  kValveMarker = 4,    // a valve switched
  kMainsMarker = 8,    // the mains went or came back
  kLinkMarker = 16,    // the line breaks: a session began, or replies were missed
};
constexpr int kTrendMarkerKinds = 5;

// The view: samples with startMs <= time < endMs, `width` columns of equal
// duration. Column of time t: (t - startMs) * width / (endMs - startMs).
struct TrendView {
  std::int64_t startMs;
  std::int64_t endMs;
  int width;
  int ColumnOf(std::int64_t timeMs) const;  // -1 outside the view
  std::int64_t TimeOf(int column) const;    // start of the column
};

// A sample just outside the view that the line of a column in view joins:
// the sample before the view that the column's first value continues, or
// the one after the view that its last value goes on to. Zoomed in, samples
// lie many pixels apart, and the line runs on to the plot's edge.
struct TrendEdge {
  bool present = false;
  int column = 0;  // the column in view the line joins
  std::int64_t timeMs = 0;
  float value = 0;
};

// Fills columns[0..width) for one value; NaN and infinite values are gaps.
// `before` and `after`, when given, get the samples outside the view that
// the line joins at its left and right.
void BuildTrendColumns(const TrendSnapshot& samples, TrendValue value, const TrendView& view,
                       TrendColumn* columns, TrendEdge* before = nullptr,
                       TrendEdge* after = nullptr);
// Fills markers[0..width) with the TrendMarker bits of the changes in view:
// a sample differing from the one before it in mode, failure code, valves or
// mains (a mains input not read yet is no change), and a sample that does
// not join the one before.
void BuildTrendMarkers(const TrendSnapshot& samples, const TrendView& view, std::uint8_t* markers);

// The least and greatest finite value in view over columns[0..width);
// false when there is none.
bool ColumnRange(const TrendColumn* columns, int width, float* low, float* high);
