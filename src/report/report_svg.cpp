/*
 * Draws a trend as SVG text appended to the caller's string. AppendTrendSvg first has ScaleOf find
 * the value range of the rows, then passes that one Scale to the axes, the marks and the curve, so
 * that all three agree on where a time or a value lies. Marks are recognised from the wording of
 * journal events, and the curve is thinned to at most two points per pixel column. Rows are
 * expected in time order, since the curve is built in one pass over them.
 */
#include "report/report_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "records/wall_time.h"
#include "report/report_html.h"
#include "screen/alarm_texts.h"
#include "screen/native_text.h"
#include "screen/texts.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 150;
constexpr int kLeft = 56;
constexpr int kRight = 22;
constexpr int kTop = 8;
constexpr int kBottom = 22;
// The plot is 642 by 120 units, within a view box of 720 by 150.
constexpr int kPlotWidth = kWidth - kLeft - kRight;
constexpr int kPlotHeight = kHeight - kTop - kBottom;
// Rows further apart than this are not joined: the link was down between them.
constexpr std::int64_t kGapMs = 30 * 1000;

enum class Mark { LinkDrop, MainsLoss, Failure };
// Indexed by Mark, and in the same order as the names in AppendMarkLegend; a change to one needs
// the same change in the others.
constexpr const char* kMarkColours[3] = {"#707070", "#d07000", "#d00000"};

struct Scale {
  double low;
  double high;
  std::int64_t from;
  std::int64_t to;
  std::int32_t offset;  // local time minus UTC, for the time labels
  double X(std::int64_t ms) const {
    // An empty span counts as one millisecond, to avoid dividing by zero. In a span of 8 hours, a
    // time 2 hours in lies at 56 + 642 * 0.25 = 216.5.
    const double span = static_cast<double>(std::max<std::int64_t>(1, to - from));
    return kLeft + kPlotWidth * static_cast<double>(ms - from) / span;
  }
  // SVG counts y downwards, so `high` lands at 8 and `low` at 128. The two must differ, which the
  // padding in ScaleOf ensures.
  double Y(double value) const { return kTop + kPlotHeight * (1.0 - (value - low) / (high - low)); }
};

std::string Utf8(const char* native) {
  return Utf8FromNative(native);
}

// The double parameters also convert integer arguments, which a floating-point conversion in the
// format requires. A format may use only the first value; the second is then ignored. The result
// must stay under 64 characters or it is cut.
void Append(std::string& out, const char* format, double a, double b) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  out += text;
}

// The text before the first conversion of a format: "Канал закрыт: ".
std::string HeadOf(const char* format) {
  const char* percent = std::strchr(format, '%');
  return percent == nullptr ? std::string(format) : std::string(format, percent);
}

bool IsMark(const JournalEvent& event, Mark* mark) {
  // The text decides along with the kind, so these comparisons depend on the journal being written
  // with the same text constants. An event that matches none leaves `mark` unset.
  if (event.kind == JournalKind::Mains && std::strcmp(event.text, texts::kJournalMainsLost) == 0) {
    *mark = Mark::MainsLoss;
    return true;
  }
  if (event.kind == JournalKind::Failure &&
      std::strncmp(event.text, HeadOf(texts::kJournalFailureCameFormat).c_str(),
                   HeadOf(texts::kJournalFailureCameFormat).size()) == 0) {
    *mark = Mark::Failure;
    return true;
  }
  // A close by the line or by a request left unanswered; not the operator's.
  if (event.kind == JournalKind::Link &&
      (std::strstr(event.text, texts::kJournalClosedNoAnswer) != nullptr ||
       std::strstr(event.text, texts::kJournalClosedByLine) != nullptr)) {
    *mark = Mark::LinkDrop;
    return true;
  }
  return false;
}

}  // namespace

const char* ReportUnitOf(ReportValue value) {
  switch (value) {
    case ReportValue::P1:
    case ReportValue::P2:
      return texts::kPressureUnit;
    case ReportValue::Temperature:
      return texts::kTemperatureUnit;
    case ReportValue::Flow:
      return texts::kFlowUnit;
  }
  return "";
}

namespace {

bool ScaleOf(const ReportInputs& inputs, ReportValue value, Scale* scale) {
  scale->from = inputs.span.from.unixMs;
  scale->to = inputs.span.to.unixMs;
  scale->offset = inputs.span.to.utcOffsetMinutes;
  bool any = false;
  for (const RecordRow& row : inputs.rows) {
    double v = 0;
    if (!ReportValueOf(row, value, &v)) continue;
    scale->low = any ? std::min(scale->low, v) : v;
    scale->high = any ? std::max(scale->high, v) : v;
    any = true;
  }
  if (!any) {
    scale->low = 0;
    scale->high = 1;
  }
  // Room of 5 % above and below: values from 4.0 to 6.0 give an axis from 3.9 to 6.1. A flat curve
  // gets 1.0 on each side, which also keeps the height of the scale from being zero.
  const double pad = scale->high > scale->low ? (scale->high - scale->low) * 0.05 : 1.0;
  scale->low -= pad;
  scale->high += pad;
  return any;
}

// The curve: per pixel column its lowest and highest value, so that a spike
// between columns is kept; a gap in the records starts a new line.
void AppendCurve(std::string& out, const ReportInputs& inputs, ReportValue value,
                 const Scale& scale) {
  std::string points;
  int column = -1;
  double low = 0, high = 0;
  std::int64_t last = 0;
  auto flush = [&] {
    // A column of -1 means that none is open. Otherwise its lowest and highest values become two
    // points at the column's centre, or one point when they are equal.
    if (column < 0) return;
    Append(points, "%.1f,%.1f ", kLeft + column + 0.5, scale.Y(low));
    if (high != low) Append(points, "%.1f,%.1f ", kLeft + column + 0.5, scale.Y(high));
  };
  auto endLine = [&] {
    flush();
    column = -1;
    if (!points.empty()) out += "<polyline class=\"curve\" points=\"" + points + "\"/>\n";
    points.clear();
  };
  for (const RecordRow& row : inputs.rows) {
    double v = 0;
    if (!ReportValueOf(row, value, &v)) continue;
    // A row without this value does not move `last`, so a long run of missing values breaks the
    // curve just as missing rows do. A distance of exactly 30 seconds is still joined.
    if (column >= 0 && row.time.unixMs - last > kGapMs) endLine();
    last = row.time.unixMs;
    const int at =
        std::clamp(static_cast<int>(scale.X(row.time.unixMs)) - kLeft, 0, kPlotWidth - 1);
    if (at != column) {
      flush();
      column = at;
      low = high = v;
    } else {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  endLine();
}

void AppendAxes(std::string& out, const Scale& scale) {
  Append(out, "<rect class=\"frame\" x=\"%.0f\" y=\"%.0f\" ", kLeft, kTop);
  Append(out, "width=\"%.0f\" height=\"%.0f\"/>\n", kPlotWidth, kPlotHeight);
  for (int i = 0; i <= 4; ++i) {
    const double v = scale.low + (scale.high - scale.low) * i / 4.0;
    Append(out, "<text class=\"y\" x=\"%.0f\" y=\"%.1f\">", kLeft - 4, scale.Y(v) + 3);
    Append(out, "%.2f</text>\n", v, 0);
  }
  for (int i = 0; i <= 6; ++i) {
    // Multiplying before dividing keeps the seven labels evenly spaced: every 80 minutes over 8
    // hours, every 2 hours over 12.
    const std::int64_t ms = scale.from + (scale.to - scale.from) * i / 6;
    char label[16] = {};
    FormatClockTime(WallTime{ms, scale.offset}, false, label, sizeof label);
    Append(out, "<text class=\"x\" x=\"%.1f\" y=\"%.0f\">", scale.X(ms), kHeight - 6);
    out += label;
    out += "</text>\n";
  }
}

}  // namespace

bool ReportValueOf(const RecordRow& row, ReportValue value, double* out) {
  float v = 0;
  switch (value) {
    case ReportValue::P1:
      v = row.values.p1;
      break;
    case ReportValue::P2:
      v = row.values.p2;
      break;
    case ReportValue::Temperature:
      v = row.values.temperature;
      break;
    case ReportValue::Flow:
      v = row.values.flow;
      break;
  }
  // `out` is left untouched when the row has no such value.
  if (!std::isfinite(v)) return false;
  *out = static_cast<double>(v);
  return true;
}

void AppendTrendSvg(std::string& out, const ReportInputs& inputs, ReportValue value) {
  Scale scale{};
  // The result is not needed: without any value the range is 0 to 1 before padding, and the chart
  // still shows its axes and marks.
  ScaleOf(inputs, value, &scale);
  Append(out, "<svg class=\"trend\" viewBox=\"0 0 %.0f %.0f\" role=\"img\">\n", kWidth, kHeight);
  AppendAxes(out, scale);
  // SVG paints in document order, so marks written before the curve lie beneath it.
  for (const JournalEvent& event : inputs.events) {
    Mark mark;
    if (!IsMark(event, &mark)) continue;
    const double x = scale.X(event.time.unixMs);
    out += "<line class=\"mark\" stroke=\"";
    out += kMarkColours[static_cast<int>(mark)];
    Append(out, "\" x1=\"%.1f\" x2=\"%.1f\" ", x, x);
    Append(out, "y1=\"%.0f\" y2=\"%.0f\"/>\n", kTop, kTop + kPlotHeight);
  }
  AppendCurve(out, inputs, value, scale);
  out += "</svg>\n";
}

void AppendMarkLegend(std::string& out) {
  const char* names[3] = {texts::kReportMarkLink, texts::kReportMarkMains,
                          texts::kReportMarkFailure};
  out += "<p class=\"legend\">";
  for (int i = 0; i < 3; ++i) {
    out += "<span class=\"key\" style=\"border-color:";
    out += kMarkColours[i];
    out += "\">";
    AppendEscaped(out, Utf8(names[i]));
    out += "</span> ";
  }
  out += "</p>\n";
}
