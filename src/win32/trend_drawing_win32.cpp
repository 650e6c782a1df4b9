// The drawing of the trend window: three plots with their axes, the time
// axis with the marks, the read-out under the mouse.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "records/trend_axis.h"
#include "screen/texts.h"
#include "win32/trend_window_win32.h"
#include "win32/wide_text.h"

namespace {

// Layout, in pixels at 96 DPI (Px scales them to the window's resolution).
constexpr int kHeaderHeight = 34;
// The side margins hold the axis labels: the left ones end just before the plot, the right ones
// start just after it.
constexpr int kLeftMargin = 62;
constexpr int kRightMargin = 56;
constexpr int kPlotGap = 10;
constexpr int kMarkerStrip = 14;
constexpr int kTimeLabels = 18;

constexpr COLORREF kPlotBackground = RGB(255, 255, 255);
constexpr COLORREF kGrid = RGB(222, 222, 222);
constexpr COLORREF kFrame = RGB(128, 128, 128);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kCursor = RGB(96, 96, 96);
constexpr COLORREF kReadoutBackground = RGB(255, 255, 225);
// The colour of each value, by TrendValue.
constexpr COLORREF kValueColours[kTrendValueCount] = {
    RGB(0, 0, 160),    // P1
    RGB(220, 0, 0),    // P2
    RGB(0, 128, 0),    // Qи
    RGB(160, 0, 160),  // Tг
    RGB(200, 120, 0),  // Svrl
};
const char* const kValueNames[kTrendValueCount] = {"P1", "P2", texts::kFlowName,
                                                   texts::kTemperatureName, "Svrl"};
// Digits after the point in the read-out only; axis labels take theirs from the axis.
constexpr int kValueDecimals[kTrendValueCount] = {2, 2, 1, 1, 0};
// The index is the kind of mark and also its bit in a column's marker mask: bit 0 mode, bit 1
// failure, bit 2 valves.
constexpr COLORREF kMarkerColours[3] = {RGB(0, 90, 255), RGB(255, 60, 0), RGB(0, 170, 60)};
const char* const kMarkerNames[3] = {texts::kMarkerMode, texts::kMarkerFailure,
                                     texts::kMarkerValves};

constexpr TrendValue kPressures[] = {TrendValue::P1, TrendValue::P2};
constexpr TrendValue kFlow[] = {TrendValue::Flow};
// The order counts: in a plot with a right axis the last value is the one drawn against it, here
// Svrl.
constexpr TrendValue kTemperatureAndSvrl[] = {TrendValue::Temperature, TrendValue::Svrl};

// Maps `low` to the last pixel row of the area and `high` to the first; a RECT's bottom is
// exclusive, hence the -1. With top 100, bottom 201 and a range of 0 to 10, the value 5 lands on
// row 150. The two bounds must differ, as their difference is the divisor.
int ValueY(double value, double low, double high, const RECT& area) {
  const double fraction = (value - low) / (high - low);
  const double y = area.bottom - 1 - fraction * (area.bottom - 1 - area.top);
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

// Works from one snapshot, so all parts show the same data. The order is that of the layers: the
// plots fill their backgrounds, the marks then cross them, and the read-out box comes last, on
// top. The plot areas and column buffers must be ready before the drawing methods run.
void TrendWindow::Draw(HDC dc, int width, int height) {
  // Noted before the copy, so data arriving between the two calls is not counted as painted while
  // missing from the picture.
  paintedVersion_ = source_->Version();
  paintedTick_ = GetTickCount();
  source_->CopyTo(snapshot_);
  // A record's view ends where it is scrolled to, in the record's own offset.
  const WallTime now = record_ != nullptr ? WallTime{viewEndMs_, recordOffset_} : clock_.Now();

  RECT client = {0, 0, width, height};
  FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ oldFont = SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  // Text and the gaps of dotted pens then let the picture beneath show, whatever background colour
  // FillSolid has left.
  SetBkMode(dc, TRANSPARENT);

  const int leftMargin = Px(kLeftMargin);
  const int plotGap = Px(kPlotGap);
  const int markerStrip = Px(kMarkerStrip);
  const int plotWidth = width - leftMargin - Px(kRightMargin);
  // At 96 DPI the fixed parts take 90 pixels of the height and 118 of the width. A window of 800
  // by 600 gives plots 682 wide and 170 high, with tops at 34, 214 and 394.
  const int plotsHeight =
      height - Px(kHeaderHeight) - markerStrip - Px(kTimeLabels) - 2 * plotGap - Px(4);
  // Below this size nothing but the background is painted. The limit also keeps the plot width, a
  // divisor later on, above zero.
  if (plotWidth < 16 || plotsHeight < 60) {
    SelectObject(dc, oldFont);
    return;
  }
  const int plotHeight = plotsHeight / 3;
  for (int p = 0; p < 3; ++p) {
    const int top = Px(kHeaderHeight) + p * (plotHeight + plotGap);
    plotArea_[p] = RECT{leftMargin, top, leftMargin + plotWidth, top + plotHeight};
  }
  const std::size_t columns = static_cast<std::size_t>(plotWidth);
  // The buffers only grow. After the window narrows they hold old columns past the plot's width,
  // so readers must go by that width and not by size().
  for (auto& values : columns_) {
    if (values.size() < columns) values.resize(columns);
  }
  if (markers_.size() < columns) markers_.resize(columns);

  const std::int64_t span = SpanMs();
  // All three plots and the time axis share this view, so a pixel column means the same time in
  // each of them.
  const TrendView view{now.unixMs - span, now.unixMs, plotWidth};
  DrawPlot(dc, plotArea_[0], view, kPressures, 2, false, texts::kPressureUnit);
  DrawPlot(dc, plotArea_[1], view, kFlow, 1, false, texts::kFlowUnit);
  DrawPlot(dc, plotArea_[2], view, kTemperatureAndSvrl, 2, true, texts::kTemperatureUnit);

  const RECT strip = {leftMargin, plotArea_[2].bottom + Px(2), leftMargin + plotWidth,
                      plotArea_[2].bottom + Px(2) + markerStrip};
  DrawTimeAxis(dc, strip, view, now.utcOffsetMinutes);
  DrawReadout(dc, view, now.utcOffsetMinutes);
  SelectObject(dc, oldFont);
}

// Reduces each value to one column per pixel, finds the axes from those columns, then draws grid,
// series, frame and legend in that order, so the lines lie above the grid. With a right axis at
// least two values are needed, or none is left for the left axis and its unit.
void TrendWindow::DrawPlot(HDC dc, const RECT& area, const TrendView& view,
                           const TrendValue* values, int valueCount, bool rightAxis,
                           const char* unit) {
  FillSolid(dc, area, kPlotBackground);
  const int width = area.right - area.left;
  for (int v = 0; v < valueCount; ++v) {
    BuildTrendColumns(snapshot_, values[v], view, columns_[static_cast<int>(values[v])].data());
  }
  // The left axis holds every value of the plot but the one on the right.
  const int leftCount = rightAxis ? valueCount - 1 : valueCount;
  float low = 0, high = 0;
  bool any = false;
  for (int v = 0; v < leftCount; ++v) {
    float l = 0, h = 0;
    if (ColumnRange(columns_[static_cast<int>(values[v])].data(), width, &l, &h)) {
      // `any` marks whether the bounds hold data yet. Without it their initial zeros would count,
      // and values from 5 to 6 would get an axis that reaches down to 0.
      if (!any || l < low) low = l;
      if (!any || h > high) high = h;
      any = true;
    }
  }
  const int tickRoom = Px(22);
  // One tick per 22 pixels at 96 DPI, but at least two: a plot 170 pixels high gets up to 7.
  const int maxTicks =
      (area.bottom - area.top) / tickRoom > 2 ? (area.bottom - area.top) / tickRoom : 2;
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
  char text[32];
  // The millionth of a step makes up for rounding in the repeated addition. Three steps of 0.1 add
  // up to slightly more than 0.3, and the top tick of an axis ending there would be lost.
  for (double tick = axis.low; tick <= axis.high + axis.step * 1e-6; tick += axis.step) {
    const int y = ValueY(tick, axis.low, axis.high, area);
    MoveToEx(dc, area.left, y, nullptr);
    LineTo(dc, area.right, y);
    FormatAxisValue(tick, axis.decimals, text, sizeof text);
    // Raised by 6 pixels to bring the middle of the text near its grid line.
    TextAt(dc, area.left - Px(4), y - Px(6), text, TA_RIGHT | TA_TOP);
  }
  if (rightAxis) {
    // The right axis gets labels but no grid lines of its own; their colour shows which series
    // they belong to.
    SetTextColor(dc, kValueColours[static_cast<int>(values[valueCount - 1])]);
    for (double tick = right.low; tick <= right.high + right.step * 1e-6; tick += right.step) {
      const int y = ValueY(tick, right.low, right.high, area);
      FormatAxisValue(tick, right.decimals, text, sizeof text);
      TextAt(dc, area.right + Px(4), y - Px(6), text, TA_LEFT | TA_TOP);
    }
  }
  // The pen must be out of the DC before it is deleted, since GDI does not free an object that is
  // still selected.
  SelectObject(dc, oldPen);
  DeleteObject(gridPen);

  for (int v = 0; v < valueCount; ++v) {
    const bool onRight = rightAxis && v == valueCount - 1;
    const int index = static_cast<int>(values[v]);
    DrawSeries(dc, area, columns_[index].data(), width, onRight ? right.low : axis.low,
               onRight ? right.high : axis.high, kValueColours[index]);
  }

  // The frame, the unit and the legend.
  HPEN framePen = CreatePen(PS_SOLID, Px(1), kFrame);
  oldPen = SelectObject(dc, framePen);
  // Rectangle also fills its inside with the current brush; the null brush keeps the plotted lines
  // visible.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Rectangle leaves out its right and bottom edges, so these bounds put a thin border just
  // outside the area on all four sides.
  Rectangle(dc, area.left - 1, area.top - 1, area.right + 1, area.bottom + 1);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(framePen);
  // The legend: each value's name in its colour, then the unit of the left axis.
  int x = area.left + Px(6);
  SIZE size;
  for (int v = 0; v < valueCount; ++v) {
    const int index = static_cast<int>(values[v]);
    SetTextColor(dc, kValueColours[index]);
    TextAt(dc, x, area.top + Px(2), kValueNames[index], TA_LEFT | TA_TOP);
    MeasureText(dc, kValueNames[index], &size);
    x += size.cx + Px(10);
    // The unit follows the last name of the left axis, so the name of a value on the right axis
    // comes after it.
    if (v == leftCount - 1) {
      SetTextColor(dc, kText);
      std::snprintf(text, sizeof text, "(%s)", unit);
      TextAt(dc, x, area.top + Px(2), text, TA_LEFT | TA_TOP);
      MeasureText(dc, text, &size);
      x += size.cx + Px(16);
    }
  }
}

void TrendWindow::DrawSeries(HDC dc, const RECT& area, const TrendColumn* columns, int width,
                             double low, double high, COLORREF colour) {
  // One polyline per joined run: into each column at its first value, down
  // and up to its extremes, out at its last value.
  points_.clear();
  runs_.clear();
  DWORD inRun = 0;
  for (int c = 0; c < width; ++c) {
    const TrendColumn& column = columns[c];
    // An empty column does not end the run by itself. Whether the line crosses the gap is decided
    // by joinsPrevious of the next column with data.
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
    points_.push_back(POINT{x, first});
    points_.push_back(POINT{x, lowY});
    points_.push_back(POINT{x, highY});
    // A single point draws nothing: a lone sample gets a dot of two pixels.
    points_.push_back(POINT{lowY == highY && first == last ? x + 1 : x, last});
    // Each column adds exactly four points. The counts in runs_ must add up to the size of
    // points_, because PolyPolyline walks the points by them.
    inRun += 4;
  }
  if (inRun > 0) runs_.push_back(inRun);
  if (runs_.empty()) return;
  HRGN clip = CreateRectRgn(area.left, area.top, area.right, area.bottom);
  // The region is in device units, so the shifted passes below stay inside the plot too. GDI keeps
  // a copy, and the region itself still has to be deleted.
  SelectClipRgn(dc, clip);
  // Two pixels thick at 96 DPI as thin lines, one pixel apart: a wide pen
  // costs the platform several times as much.
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  PolyPolyline(dc, points_.data(), runs_.data(), static_cast<DWORD>(runs_.size()));
  POINT origin;
  // Each further pass moves the whole drawing down one pixel: one pass when Px(2) is 2, three when
  // it is 4. The shift is set as an absolute origin, so the DC is expected to arrive with its
  // origin at zero.
  for (int below = 1; below < Px(2); ++below) {
    SetViewportOrgEx(dc, 0, below, &origin);
    PolyPolyline(dc, points_.data(), runs_.data(), static_cast<DWORD>(runs_.size()));
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  // Removes the clipping altogether, as the labels and marks that follow lie outside the plot.
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
}

void TrendWindow::DrawTimeAxis(HDC dc, const RECT& strip, const TrendView& view, std::int32_t offset) {
  // The marks: a short bar per kind of event, in three rows of the strip.
  BuildTrendMarkers(snapshot_, view, markers_.data());
  // The 14 pixels of the strip at 96 DPI give rows of 4, with two pixels left over at the bottom.
  // LineTo leaves out its end point, so the bars of neighbouring rows do not overlap.
  const int row = (strip.bottom - strip.top) / 3;
  for (int kind = 0; kind < 3; ++kind) {
    HPEN pen = CreatePen(PS_SOLID, Px(1), kMarkerColours[kind]);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    for (int c = 0; c < view.width; ++c) {
      if ((markers_[static_cast<std::size_t>(c)] & (1 << kind)) == 0) continue;
      const int x = strip.left + c;
      MoveToEx(dc, x, strip.top + kind * row, nullptr);
      LineTo(dc, x, strip.top + (kind + 1) * row);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  // Mode changes and failures also across the plots, dotted (GDI dots only
  // a pen one pixel wide, at any resolution).
  for (int kind = 0; kind < 2; ++kind) {
    HPEN pen = CreatePen(PS_DOT, 1, kMarkerColours[kind]);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    for (int c = 0; c < view.width; ++c) {
      if ((markers_[static_cast<std::size_t>(c)] & (1 << kind)) == 0) continue;
      for (const RECT& area : plotArea_) {
        MoveToEx(dc, strip.left + c, area.top, nullptr);
        LineTo(dc, strip.left + c, area.bottom);
      }
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  // Clock labels at round local times.
  const int labelRoom = Px(70);
  // At least 70 pixels per label at 96 DPI: a plot 682 wide gets up to 9, and a very narrow one
  // still asks for 1.
  const int maxLabels = view.width / labelRoom > 1 ? view.width / labelRoom : 1;
  const TimeTicks ticks = ChooseTimeTicks(view.startMs, view.endMs, offset, maxLabels);
  HPEN pen = CreatePen(PS_SOLID, Px(1), kFrame);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  SetTextColor(dc, kText);
  char text[16];
  // stepMs must be positive, or the loop would not end.
  for (std::int64_t t = ticks.firstMs; t < view.endMs; t += ticks.stepMs) {
    const int c = view.ColumnOf(t);
    if (c < 0) continue;
    const int x = strip.left + c;
    MoveToEx(dc, x, strip.top, nullptr);
    LineTo(dc, x, strip.bottom + Px(3));
    FormatClockTime(WallTime{t, offset}, false, text, sizeof text);
    TextAt(dc, x, strip.bottom + Px(3), text, TA_CENTER | TA_TOP);
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  // The legend of the marks, right of the header.
  int x = strip.right;
  // Placed from the right edge leftwards, so the kinds run backwards to read mode, failure, valves
  // from left to right. Each step of 24 pixels covers the colour box and the space before it.
  for (int kind = 2; kind >= 0; --kind) {
    SIZE size;
    MeasureText(dc, kMarkerNames[kind], &size);
    x -= size.cx;
    SetTextColor(dc, kMarkerColours[kind]);
    TextAt(dc, x, Px(10), kMarkerNames[kind], TA_LEFT | TA_TOP);
    RECT box = {x - Px(12), Px(12), x - Px(4), Px(20)};
    FillSolid(dc, box, kMarkerColours[kind]);
    x -= Px(24);
  }
}

void TrendWindow::DrawReadout(HDC dc, const TrendView& view, std::int32_t offset) {
  // With no cursor over the plot columns nothing is drawn, and readoutText_ keeps its last text.
  if (mouseX_ < 0) return;
  const int c = mouseX_ - plotArea_[0].left;
  if (c < 0 || c >= view.width) return;
  // One hour over 600 columns makes 6000 ms per column, so 3000 ms are added to aim at the middle
  // of the column. The same width, but at least 3000 ms, is the limit given to Nearest.
  const std::int64_t columnMs = (view.endMs - view.startMs) / view.width;
  const std::int64_t at = view.TimeOf(c) + columnMs / 2;
  // The cursor across the plots.
  HPEN pen = CreatePen(PS_DOT, 1, kCursor);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveToEx(dc, mouseX_, plotArea_[0].top, nullptr);
  LineTo(dc, mouseX_, plotArea_[2].bottom);
  SelectObject(dc, oldPen);
  DeleteObject(pen);

  // The time and every value of the sample under the cursor, in a box beside it.
  const long nearest = snapshot_.Nearest(at, columnMs > 3000 ? columnMs : 3000);
  char lines[1 + kTrendValueCount][48];
  COLORREF colours[1 + kTrendValueCount];
  int count = 1;
  // A sample that was found shows its own time, which can differ from the cursor's. Without one
  // the box holds only the time under the cursor.
  const std::int64_t shown =
      nearest >= 0 ? snapshot_.At(static_cast<std::size_t>(nearest)).timeMs : at;
  FormatClockTime(WallTime{shown, offset}, true, lines[0], sizeof lines[0]);
  colours[0] = kText;
  if (nearest >= 0) {
    const TrendSample& sample = snapshot_.At(static_cast<std::size_t>(nearest));
    // Both counters advance together, so value v stands in line v + 1, below the time.
    for (int v = 0; v < kTrendValueCount; ++v, ++count) {
      char value[32] = "-";
      // A value that is not finite, such as NaN, keeps the dash.
      if (std::isfinite(sample.values[v])) {
        FormatAxisValue(sample.values[v], kValueDecimals[v], value, sizeof value);
      }
      std::snprintf(lines[count], sizeof lines[count], "%s  %s", kValueNames[v], value);
      colours[count] = kValueColours[v];
    }
  }
  SIZE size;
  int boxWidth = 0;
  int lineHeight = Px(13);
  for (int i = 0; i < count; ++i) {
    MeasureText(dc, lines[i], &size);
    if (size.cx > boxWidth) boxWidth = size.cx;
    lineHeight = size.cy;
  }
  boxWidth += Px(12);
  const int boxHeight = count * lineHeight + Px(8);
  int x = mouseX_ + Px(12);
  // The box moves to the left of the cursor when it would pass the plot's edge. With the edge at
  // 744, the mouse at 700 and a box 100 wide, 812 is too far and x becomes 588.
  if (x + boxWidth > plotArea_[0].right) x = mouseX_ - Px(12) - boxWidth;
  const int y = plotArea_[0].top + Px(18);
  RECT box = {x, y, x + boxWidth, y + boxHeight};
  FillSolid(dc, box, kReadoutBackground);
  HPEN framePen = CreatePen(PS_SOLID, Px(1), kFrame);
  oldPen = SelectObject(dc, framePen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(framePen);
  std::string readout;
  for (int i = 0; i < count; ++i) {
    SetTextColor(dc, colours[i]);
    TextAt(dc, x + Px(6), y + Px(4) + i * lineHeight, lines[i], TA_LEFT | TA_TOP);
    // The drawn lines are also joined by line breaks, so readoutText_ carries the same text as the
    // box.
    readout += (i > 0 ? "\n" : "") + std::string(lines[i]);
  }
  if (readoutText_ != nullptr) SetWindowTextW(readoutText_, WideFromCp1251(readout.c_str()).c_str());
}
