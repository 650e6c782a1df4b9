// The drawing of the trend window: three plots with their axes and legends,
// the time axis with its dates and the marks, the progress of a record
// being read. The read-out under the mouse is in trend_readout_win32.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "records/record_reader.h"
#include "records/trend_axis.h"
#include "screen/texts.h"
#include "win32/trend_look_win32.h"
#include "win32/trend_window_win32.h"
#include "win32/wide_text.h"

namespace {

// Layout, in pixels at 96 DPI (Px scales them to the window's resolution).
constexpr int kHeaderHeight = 34;
constexpr int kLeftMargin = 62;
constexpr int kRightMargin = 56;
constexpr int kPlotGap = 10;
constexpr int kMarkerStrip = 20;
// Three lines: the clock times, the date where the day changes, and the
// legend of the marks.
constexpr int kTimeLabels = 44;

constexpr COLORREF kPlotBackground = RGB(255, 255, 255);
constexpr COLORREF kGrid = RGB(222, 222, 222);
constexpr COLORREF kLegendBackground = RGB(246, 246, 246);
using trend_look::kFrame;
using trend_look::kLegendBand;
using trend_look::kText;
using trend_look::kValueColours;
using trend_look::kValueNames;
// By TrendMarker bit: mode, failure, valves, mains, link.
constexpr COLORREF kMarkerColours[kTrendMarkerKinds] = {
    RGB(0, 90, 255), RGB(255, 60, 0), RGB(0, 170, 60), RGB(150, 0, 200), RGB(90, 90, 90)};
const char* const kMarkerNames[kTrendMarkerKinds] = {texts::kMarkerMode, texts::kMarkerFailure,
                                                     texts::kMarkerValves, texts::kMarkerMains,
                                                     texts::kMarkerLink};
// Marks also drawn across the plots: the events an operator looks for first.
constexpr std::uint8_t kAcrossPlots = kModeMarker | kFailureMarker | kMainsMarker | kLinkMarker;

constexpr TrendValue kPressures[] = {TrendValue::P1, TrendValue::P2};
constexpr TrendValue kFlow[] = {TrendValue::Flow};
// The order counts: in a plot with a right axis the last value is the one drawn against it, here
// Svrl.
constexpr TrendValue kTemperatureAndSvrl[] = {TrendValue::Temperature, TrendValue::Svrl};

int ValueY(double value, double low, double high, const RECT& area) {
  const double fraction = (value - low) / (high - low);
  const double y = area.bottom - 1 - fraction * (area.bottom - 1 - area.top);
  // Far outside (or no number): just beyond the edge, which the clip hides.
  if (!(y > area.top - 4.0)) return area.top - 4;
  if (y > area.bottom + 4.0) return area.bottom + 4;
  return static_cast<int>(std::lround(y));
}

// An axis with a little room above and below the data, so that a line at
// an extreme is never hidden under the frame.
ValueAxis PaddedAxis(double low, double high, int maxTicks) {
  // Four percent of the span on each side: data from 10 to 20 is scaled as 9.6 to 20.4. A flat
  // line gets no room, so ScaleValueAxis then receives two equal bounds.
  const double room = (high - low) * 0.04;
  return ScaleValueAxis(low - room, high + room, maxTicks);
}

void TextAt(HDC dc, int x, int y, const char* text, UINT align) {
  SetTextAlign(dc, align);
  const std::wstring wide = WideFromCp1251(text);
  TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

// The extent of a text as TextAt draws it.
void MeasureText(HDC dc, const char* text, SIZE* size) {
  const std::wstring wide = WideFromCp1251(text);
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), size);
}

// An opaque text output without text fills the rectangle with the background colour and needs no
// brush. That colour stays set in the DC afterwards.
void FillSolid(HDC dc, const RECT& area, COLORREF colour) {
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

}  // namespace

void TrendWindow::BuildColumns(const TrendView& view) {
  const TrendSnapshot& shown = Shown();
  const ColumnsKey key{&shown, record_ != nullptr ? 0 : copiedVersion_, view.startMs, view.endMs,
                       view.width};
  if (key == columnsKey_) return;
  const std::size_t width = static_cast<std::size_t>(view.width);
  for (int v = 0; v < kTrendValueCount; ++v) {
    if (columns_[v].size() < width) columns_[v].resize(width);
    BuildTrendColumns(shown, static_cast<TrendValue>(v), view, columns_[v].data(), &edgeBefore_[v],
                      &edgeAfter_[v]);
  }
  if (markers_.size() < width) markers_.resize(width);
  BuildTrendMarkers(shown, view, markers_.data());
  columnsKey_ = key;
}

void TrendWindow::Draw(HDC dc, int width, int height) {
  RefreshLive();
  paintedVersion_ = store_.Version();
  paintedTick_ = GetTickCount();
  const std::int32_t offset = ShownOffset();

  RECT client = {0, 0, width, height};
  FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ oldFont = SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);

  const int leftMargin = Px(kLeftMargin);
  const int plotGap = Px(kPlotGap);
  const int markerStrip = Px(kMarkerStrip);
  const int plotWidth = width - leftMargin - Px(kRightMargin);
  const int plotsHeight =
      height - Px(kHeaderHeight) - markerStrip - Px(kTimeLabels) - 2 * plotGap - Px(4);
  if (plotWidth < 16 || plotsHeight < 60) {
    SelectObject(dc, oldFont);
    return;
  }
  const int plotHeight = plotsHeight / 3;
  for (int p = 0; p < 3; ++p) {
    const int top = Px(kHeaderHeight) + p * (plotHeight + plotGap);
    plotArea_[p] = RECT{leftMargin, top, leftMargin + plotWidth, top + plotHeight};
  }
  const TrendView view{viewport_.StartMs(), viewport_.EndMs(), plotWidth};
  BuildColumns(view);
  DrawPlot(dc, plotArea_[0], kPressures, 2, false, texts::kPressureUnit);
  DrawPlot(dc, plotArea_[1], kFlow, 1, false, texts::kFlowUnit);
  DrawPlot(dc, plotArea_[2], kTemperatureAndSvrl, 2, true, texts::kTemperatureUnit);

  const RECT strip = {leftMargin, plotArea_[2].bottom + Px(2), leftMargin + plotWidth,
                      plotArea_[2].bottom + Px(2) + markerStrip};
  DrawMarks(dc, strip, view);
  DrawTimeAxis(dc, strip, view, offset);
  DrawReadout(dc, view, offset);
  DrawProgress(dc);
  SelectObject(dc, oldFont);
}

void TrendWindow::DrawPlot(HDC dc, const RECT& area, const TrendValue* values, int valueCount,
                           bool rightAxis, const char* unit) {
  FillSolid(dc, area, kPlotBackground);
  const int width = area.right - area.left;
  // The curves and the value axes below the legend's band.
  RECT data = area;
  data.top += Px(kLegendBand);
  // The left axis holds every value of the plot but the one on the right.
  const int leftCount = rightAxis ? valueCount - 1 : valueCount;
  float low = 0, high = 0;
  bool any = false;
  for (int v = 0; v < leftCount; ++v) {
    float l = 0, h = 0;
    if (ColumnRange(columns_[static_cast<int>(values[v])].data(), width, &l, &h)) {
      if (!any || l < low) low = l;
      if (!any || h > high) high = h;
      any = true;
    }
  }
  const int tickRoom = Px(22);
  const int maxTicks =
      (data.bottom - data.top) / tickRoom > 2 ? (data.bottom - data.top) / tickRoom : 2;
  const ValueAxis axis = any ? PaddedAxis(low, high, maxTicks) : ScaleValueAxis(1, 0, maxTicks);
  ValueAxis right;
  if (rightAxis) {
    const TrendColumn* columns = columns_[static_cast<int>(values[valueCount - 1])].data();
    float l = 0, h = 0;
    right = ColumnRange(columns, width, &l, &h) ? PaddedAxis(l, h, maxTicks)
                                                : ScaleValueAxis(1, 0, maxTicks);
  }

  // Grid and labels of the left axis (and of the right one at its own ticks).
  HPEN gridPen = CreatePen(PS_SOLID, Px(1), kGrid);
  HGDIOBJ oldPen = SelectObject(dc, gridPen);
  SetTextColor(dc, kText);
  char text[48];
  for (int i = 0; i <= maxTicks + 1; ++i) {
    const double tick = axis.low + i * axis.step;
    if (tick > axis.high + axis.step * 1e-6) break;
    const int y = ValueY(tick, axis.low, axis.high, data);
    MoveToEx(dc, area.left, y, nullptr);
    LineTo(dc, area.right, y);
    FormatAxisValue(tick, axis.decimals, text, sizeof text);
    TextAt(dc, area.left - Px(4), y - Px(6), text, TA_RIGHT | TA_TOP);
  }
  if (rightAxis) {
    SetTextColor(dc, kValueColours[static_cast<int>(values[valueCount - 1])]);
    for (int i = 0; i <= maxTicks + 1; ++i) {
      const double tick = right.low + i * right.step;
      if (tick > right.high + right.step * 1e-6) break;
      const int y = ValueY(tick, right.low, right.high, data);
      FormatAxisValue(tick, right.decimals, text, sizeof text);
      TextAt(dc, area.right + Px(4), y - Px(6), text, TA_LEFT | TA_TOP);
    }
  }
  SelectObject(dc, oldPen);
  DeleteObject(gridPen);

  for (int v = 0; v < valueCount; ++v) {
    const bool onRight = rightAxis && v == valueCount - 1;
    const int index = static_cast<int>(values[v]);
    DrawSeries(dc, data, index, width, onRight ? right.low : axis.low,
               onRight ? right.high : axis.high, kValueColours[index]);
  }

  // The frame and the legend.
  HPEN framePen = CreatePen(PS_SOLID, Px(1), kFrame);
  oldPen = SelectObject(dc, framePen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, area.left - 1, area.top - 1, area.right + 1, area.bottom + 1);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(framePen);
  DrawLegend(dc, area, values, valueCount, leftCount, unit);
}

// Each value's name in its colour, then the unit of the left axis, on a band
// of its own above the curves.
void TrendWindow::DrawLegend(HDC dc, const RECT& area, const TrendValue* values, int valueCount,
                             int leftCount, const char* unit) {
  const RECT band = {area.left, area.top, area.right, area.top + Px(kLegendBand)};
  FillSolid(dc, band, kLegendBackground);
  int x = area.left + Px(6);
  SIZE size;
  char text[48];
  for (int v = 0; v < valueCount; ++v) {
    const int index = static_cast<int>(values[v]);
    SetTextColor(dc, kValueColours[index]);
    TextAt(dc, x, area.top + Px(2), kValueNames[index], TA_LEFT | TA_TOP);
    MeasureText(dc, kValueNames[index], &size);
    x += size.cx + Px(10);
    if (v == leftCount - 1) {
      SetTextColor(dc, kText);
      std::snprintf(text, sizeof text, "(%s)", unit);
      TextAt(dc, x, area.top + Px(2), text, TA_LEFT | TA_TOP);
      MeasureText(dc, text, &size);
      x += size.cx + Px(16);
    }
  }
}

namespace {

// The height at column `x` of the line from column `fromX` at `fromY` to
// column `toX` at `toY` (columns as fractions; from and to apart).
int HeightBetween(double fromX, int fromY, double toX, int toY, double x) {
  return static_cast<int>(std::lround(fromY + (toY - fromY) * (x - fromX) / (toX - fromX)));
}

}  // namespace

void TrendWindow::DrawSeries(HDC dc, const RECT& area, int value, int width, double low,
                             double high, COLORREF colour) {
  const TrendColumn* columns = columns_[value].data();
  const TrendEdge& before = edgeBefore_[value];
  const TrendEdge& after = edgeAfter_[value];
  // Where a sample outside the view lies, in columns (before 0 or from width on).
  const double span = static_cast<double>(columnsKey_.endMs - columnsKey_.startMs);
  const auto columnOf = [&](std::int64_t t) {
    return static_cast<double>(t - columnsKey_.startMs) * width / span;
  };
  // One polyline per joined run: into each column at its first value, down
  // and up to its extremes, out at its last value.
  points_.clear();
  runs_.clear();
  DWORD inRun = 0;
  for (int c = 0; c < width; ++c) {
    const TrendColumn& column = columns[c];
    if (!column.hasData) continue;
    if (!column.joinsPrevious && inRun > 0) {
      runs_.push_back(inRun);
      inRun = 0;
    }
    const int x = area.left + c;
    const int first = ValueY(column.first, low, high, area);
    const int lowY = ValueY(column.low, low, high, area);
    const int highY = ValueY(column.high, low, high, area);
    const int last = ValueY(column.last, low, high, area);
    if (before.present && before.column == c && inRun == 0) {
      // In from the sample before the view, cut at the plot's left edge.
      const int y = HeightBetween(columnOf(before.timeMs), ValueY(before.value, low, high, area), c,
                                  first, -1);
      points_.push_back(POINT{area.left - 1, y});
      ++inRun;
    }
    points_.push_back(POINT{x, first});
    points_.push_back(POINT{x, lowY});
    points_.push_back(POINT{x, highY});
    // A single point draws nothing: a lone sample gets a dot of two pixels.
    const bool lone = lowY == highY && first == last;
    points_.push_back(POINT{lone ? x + 1 : x, last});
    inRun += 4;
    if (after.present && after.column == c) {
      // On to the sample after the view, cut at the plot's right edge.
      const int y = HeightBetween(c, last, columnOf(after.timeMs),
                                  ValueY(after.value, low, high, area), width);
      points_.push_back(POINT{area.left + width, y});
      runs_.push_back(inRun + 1);
      inRun = 0;
    }
  }
  if (inRun > 0) runs_.push_back(inRun);
  if (runs_.empty()) return;
  HRGN clip = CreateRectRgn(area.left, area.top, area.right, area.bottom);
  SelectClipRgn(dc, clip);
  // Two pixels thick at 96 DPI as thin lines, one pixel apart: a wide pen
  // costs the platform several times as much.
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  PolyPolyline(dc, points_.data(), runs_.data(), static_cast<DWORD>(runs_.size()));
  POINT origin;
  for (int below = 1; below < Px(2); ++below) {
    SetViewportOrgEx(dc, 0, below, &origin);
    PolyPolyline(dc, points_.data(), runs_.data(), static_cast<DWORD>(runs_.size()));
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
}

// A short bar per kind of event, in a row of the strip each; the events an
// operator looks for first also dotted across the plots (GDI dots only a pen
// one pixel wide, at any resolution).
void TrendWindow::DrawMarks(HDC dc, const RECT& strip, const TrendView& view) {
  const int row = (strip.bottom - strip.top) / kTrendMarkerKinds;
  for (int kind = 0; kind < kTrendMarkerKinds; ++kind) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1 << kind);
    HPEN pen = CreatePen(PS_SOLID, Px(1), kMarkerColours[kind]);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    for (int c = 0; c < view.width; ++c) {
      if ((markers_[static_cast<std::size_t>(c)] & bit) == 0) continue;
      const int x = strip.left + c;
      MoveToEx(dc, x, strip.top + kind * row, nullptr);
      LineTo(dc, x, strip.top + (kind + 1) * row);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if ((bit & kAcrossPlots) == 0) continue;
    HPEN dots = CreatePen(PS_DOT, 1, kMarkerColours[kind]);
    oldPen = SelectObject(dc, dots);
    for (int c = 0; c < view.width; ++c) {
      if ((markers_[static_cast<std::size_t>(c)] & bit) == 0) continue;
      for (const RECT& area : plotArea_) {
        MoveToEx(dc, strip.left + c, area.top + Px(kLegendBand), nullptr);
        LineTo(dc, strip.left + c, area.bottom);
      }
    }
    SelectObject(dc, oldPen);
    DeleteObject(dots);
  }
  // The legend of the marks, at the right under the time axis.
  int x = strip.right;
  const int top = strip.bottom + Px(kTimeLabels) - Px(14);
  for (int kind = kTrendMarkerKinds - 1; kind >= 0; --kind) {
    SIZE size;
    MeasureText(dc, kMarkerNames[kind], &size);
    x -= size.cx;
    SetTextColor(dc, kMarkerColours[kind]);
    TextAt(dc, x, top, kMarkerNames[kind], TA_LEFT | TA_TOP);
    RECT box = {x - Px(12), top + Px(2), x - Px(4), top + Px(10)};
    FillSolid(dc, box, kMarkerColours[kind]);
    x -= Px(24);
  }
}

// Clock labels at round local times; where the view crosses midnight, the
// date under the first label and under each label of a new day. A view of
// days is labelled by dates alone.
void TrendWindow::DrawTimeAxis(HDC dc, const RECT& strip, const TrendView& view,
                               std::int32_t offset) {
  const int labelRoom = Px(70);
  const int maxLabels = view.width / labelRoom > 1 ? view.width / labelRoom : 1;
  const TimeTicks ticks = ChooseTimeTicks(view.startMs, view.endMs, offset, maxLabels);
  const bool crossesMidnight = LocalDayNumber(WallTime{view.startMs, offset}) !=
                               LocalDayNumber(WallTime{view.endMs - 1, offset});
  HPEN pen = CreatePen(PS_SOLID, Px(1), kFrame);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  SetTextColor(dc, kText);
  char text[24];
  SIZE size;
  MeasureText(dc, "0", &size);
  const int lineHeight = size.cy;
  std::int64_t dayBefore = 0;
  bool first = true;
  // At most maxLabels + 1 ticks, whatever the span.
  for (int i = 0; i <= maxLabels + 1; ++i) {
    const std::int64_t t = ticks.firstMs + i * ticks.stepMs;
    if (t >= view.endMs || t < ticks.firstMs) break;
    const int c = view.ColumnOf(t);
    if (c < 0) continue;
    const int x = strip.left + c;
    MoveToEx(dc, x, strip.top, nullptr);
    LineTo(dc, x, strip.bottom + Px(3));
    const WallTime at{t, offset};
    const std::int64_t day = LocalDayNumber(at);
    if (ticks.Dates()) {
      FormatClockDate(at, true, text, sizeof text);
      TextAt(dc, x, strip.bottom + Px(3), text, TA_CENTER | TA_TOP);
    } else {
      FormatClockTime(at, ticks.Seconds(), text, sizeof text);
      TextAt(dc, x, strip.bottom + Px(3), text, TA_CENTER | TA_TOP);
      if (crossesMidnight && (first || day != dayBefore)) {
        FormatClockDate(at, true, text, sizeof text);
        TextAt(dc, x, strip.bottom + Px(3) + lineHeight, text, TA_CENTER | TA_TOP);
      }
    }
    dayBefore = day;
    first = false;
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}
