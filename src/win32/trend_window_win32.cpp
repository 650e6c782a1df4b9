#include "win32/trend_window_win32.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "records/trend_axis.h"
#include "screen/texts.h"
#include "win32/shell_names.h"

namespace {

constexpr UINT_PTR kRefreshTimerId = 1;
constexpr UINT kRefreshPeriodMs = 1000;
// A repaint without new samples only moves the time axis.
constexpr DWORD kIdleRepaintMs = 10000;
constexpr std::int64_t kSpansMs[3] = {10 * 60000, 60 * 60000, 8 * 3600000};
const char* const kSpanTexts[3] = {texts::kSpan10Minutes, texts::kSpan1Hour, texts::kSpan8Hours};

// Layout, in pixels.
constexpr int kHeaderHeight = 34;
constexpr int kLeftMargin = 62;
constexpr int kRightMargin = 56;
constexpr int kPlotGap = 10;
constexpr int kMarkerStrip = 14;
constexpr int kTimeLabels = 18;
constexpr int kButtonWidth = 64;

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
constexpr int kValueDecimals[kTrendValueCount] = {2, 2, 1, 1, 0};
constexpr COLORREF kMarkerColours[3] = {RGB(0, 90, 255), RGB(255, 60, 0), RGB(0, 170, 60)};
const char* const kMarkerNames[3] = {texts::kMarkerMode, texts::kMarkerFailure,
                                     texts::kMarkerValves};

constexpr TrendValue kPressures[] = {TrendValue::P1, TrendValue::P2};
constexpr TrendValue kFlow[] = {TrendValue::Flow};
constexpr TrendValue kTemperatureAndSvrl[] = {TrendValue::Temperature, TrendValue::Svrl};

int ValueY(double value, double low, double high, const RECT& area) {
  const double fraction = (value - low) / (high - low);
  const double y = area.bottom - 1 - fraction * (area.bottom - 1 - area.top);
  return static_cast<int>(std::lround(y));
}

// An axis with a little room above and below the data, so that a line at
// an extreme is never hidden under the frame.
ValueAxis PaddedAxis(double low, double high, int maxTicks) {
  const double room = (high - low) * 0.04;
  return ScaleValueAxis(low - room, high + room, maxTicks);
}

void TextAt(HDC dc, int x, int y, const char* text, UINT align) {
  SetTextAlign(dc, align);
  TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

void FillSolid(HDC dc, const RECT& area, COLORREF colour) {
  SetBkColor(dc, colour);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

}  // namespace

TrendWindow::TrendWindow(TrendStore& store, WallClock& clock)
    : store_(store), clock_(clock), snapshot_(store.Capacity()) {}

TrendWindow::~TrendWindow() {
  Destroy();
  if (font_ != nullptr) DeleteObject(font_);
}

bool TrendWindow::RegisterClassOnce(HINSTANCE instance) {
  WNDCLASSA existing;
  if (GetClassInfoA(instance, shell_names::kTrendWindowClass, &existing)) return true;
  WNDCLASSA windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &TrendWindow::WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, shell_names::kIconResource);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_CROSS);
  windowClass.hbrBackground = nullptr;  // the paint covers everything
  windowClass.lpszClassName = shell_names::kTrendWindowClass;
  return RegisterClassA(&windowClass) != 0;
}

void TrendWindow::ShowInFront(HINSTANCE instance) {
  if (window_ != nullptr && IsWindow(window_)) {
    if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    BringWindowToTop(window_);
    return;
  }
  if (!RegisterClassOnce(instance)) return;
  if (font_ == nullptr) font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  window_ = CreateWindowExA(0, shell_names::kTrendWindowClass, texts::kTrendWindowTitle,
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 120, 90, 880, 620, nullptr,
                            nullptr, instance, this);
  if (window_ == nullptr) return;
  CreateButtons(instance);
  SetSpanIndex(spanIndex_);
  SetTimer(window_, kRefreshTimerId, kRefreshPeriodMs, nullptr);
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  SetForegroundWindow(window_);
}

void TrendWindow::Destroy() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
}

void TrendWindow::CreateButtons(HINSTANCE instance) {
  for (int i = 0; i < 3; ++i) {
    spanButtons_[i] = CreateWindowExA(0, "BUTTON", kSpanTexts[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                      8 + i * (kButtonWidth + 4), 5, kButtonWidth, 24, window_,
                                      nullptr, instance, nullptr);
    SendMessageA(spanButtons_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
}

void TrendWindow::SetSpanIndex(int index) {
  if (index < 0 || index > 2) return;
  spanIndex_ = index;
  for (int i = 0; i < 3; ++i) {
    if (spanButtons_[i] != nullptr) SendMessageA(spanButtons_[i], BM_SETSTATE, i == index, 0);
  }
  if (window_ != nullptr) InvalidateRect(window_, nullptr, FALSE);
}

LRESULT CALLBACK TrendWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* self = reinterpret_cast<TrendWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->window_ = nullptr;
    self->spanButtons_[0] = self->spanButtons_[1] = self->spanButtons_[2] = nullptr;
    self->mouseX_ = -1;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (self->window_ == nullptr) self->window_ = window;
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT TrendWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_TIMER:
      OnTimer();
      return 0;
    case WM_COMMAND:
      for (int i = 0; i < 3; ++i) {
        if (reinterpret_cast<HWND>(lParam) == spanButtons_[i]) SetSpanIndex(i);
      }
      SetFocus(window_);  // the keys stay with the window
      return 0;
    case WM_KEYDOWN:
      if (wParam >= '1' && wParam <= '3') SetSpanIndex(static_cast<int>(wParam - '1'));
      if (wParam >= VK_NUMPAD1 && wParam <= VK_NUMPAD3) SetSpanIndex(static_cast<int>(wParam - VK_NUMPAD1));
      return 0;
    case WM_MOUSEMOVE: {
      const int x = static_cast<short>(LOWORD(lParam));
      const int y = static_cast<short>(HIWORD(lParam));
      const RECT& top = plotArea_[0];
      const RECT& bottom = plotArea_[2];
      const int over = (x >= top.left && x < top.right && y >= top.top && y < bottom.bottom) ? x : -1;
      if (over != mouseX_) {
        mouseX_ = over;
        InvalidateRect(window_, nullptr, FALSE);
      }
      TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window_, 0};
      TrackMouseEvent(&track);
      return 0;
    }
    case WM_MOUSELEAVE:
      if (mouseX_ >= 0) {
        mouseX_ = -1;
        InvalidateRect(window_, nullptr, FALSE);
      }
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize.x = 480;
      limits->ptMinTrackSize.y = 360;
      return 0;
    }
    case WM_DESTROY:
      KillTimer(window_, kRefreshTimerId);
      return 0;
    default:
      return DefWindowProcA(window_, message, wParam, lParam);
  }
}

void TrendWindow::OnTimer() {
  const bool fresh = store_.Version() != paintedVersion_;
  if (fresh || GetTickCount() - paintedTick_ >= kIdleRepaintMs) InvalidateRect(window_, nullptr, FALSE);
}

void TrendWindow::Paint() {
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(window_, &paint);
  RECT client;
  GetClientRect(window_, &client);
  const int width = client.right;
  const int height = client.bottom;
  if (width > 0 && height > 0) {
    // Drawn off screen, then copied: no flicker while the line moves.
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    Draw(memory, width, height);
    BitBlt(screen, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
  EndPaint(window_, &paint);
}

void TrendWindow::Draw(HDC dc, int width, int height) {
  paintedVersion_ = store_.Version();
  paintedTick_ = GetTickCount();
  store_.CopyTo(snapshot_);
  const WallTime now = clock_.Now();

  RECT client = {0, 0, width, height};
  FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ oldFont = SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);

  const int plotWidth = width - kLeftMargin - kRightMargin;
  const int plotsHeight = height - kHeaderHeight - kMarkerStrip - kTimeLabels - 2 * kPlotGap - 4;
  if (plotWidth < 16 || plotsHeight < 60) {
    SelectObject(dc, oldFont);
    return;
  }
  const int plotHeight = plotsHeight / 3;
  for (int p = 0; p < 3; ++p) {
    const int top = kHeaderHeight + p * (plotHeight + kPlotGap);
    plotArea_[p] = RECT{kLeftMargin, top, kLeftMargin + plotWidth, top + plotHeight};
  }
  const std::size_t columns = static_cast<std::size_t>(plotWidth);
  for (auto& values : columns_) {
    if (values.size() < columns) values.resize(columns);
  }
  if (markers_.size() < columns) markers_.resize(columns);

  const std::int64_t span = kSpansMs[spanIndex_];
  const TrendView view{now.unixMs - span, now.unixMs, plotWidth};
  DrawPlot(dc, plotArea_[0], view, kPressures, 2, false, texts::kPressureUnit);
  DrawPlot(dc, plotArea_[1], view, kFlow, 1, false, texts::kFlowUnit);
  DrawPlot(dc, plotArea_[2], view, kTemperatureAndSvrl, 2, true, texts::kTemperatureUnit);

  const RECT strip = {kLeftMargin, plotArea_[2].bottom + 2, kLeftMargin + plotWidth,
                      plotArea_[2].bottom + 2 + kMarkerStrip};
  DrawTimeAxis(dc, strip, view, now.utcOffsetMinutes);
  DrawReadout(dc, view, now.utcOffsetMinutes);
  SelectObject(dc, oldFont);
}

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
      if (!any || l < low) low = l;
      if (!any || h > high) high = h;
      any = true;
    }
  }
  const int maxTicks = (area.bottom - area.top) / 22 > 2 ? (area.bottom - area.top) / 22 : 2;
  const ValueAxis axis = any ? PaddedAxis(low, high, maxTicks) : ScaleValueAxis(1, 0, maxTicks);
  ValueAxis right;
  if (rightAxis) {
    const TrendColumn* columns = columns_[static_cast<int>(values[valueCount - 1])].data();
    float l = 0, h = 0;
    right = ColumnRange(columns, width, &l, &h) ? PaddedAxis(l, h, maxTicks)
                                                : ScaleValueAxis(1, 0, maxTicks);
  }

  // Grid and labels of the left axis (and of the right one at its own ticks).
  HPEN gridPen = CreatePen(PS_SOLID, 1, kGrid);
  HGDIOBJ oldPen = SelectObject(dc, gridPen);
  SetTextColor(dc, kText);
  char text[32];
  for (double tick = axis.low; tick <= axis.high + axis.step * 1e-6; tick += axis.step) {
    const int y = ValueY(tick, axis.low, axis.high, area);
    MoveToEx(dc, area.left, y, nullptr);
    LineTo(dc, area.right, y);
    FormatAxisValue(tick, axis.decimals, text, sizeof text);
    TextAt(dc, area.left - 4, y - 6, text, TA_RIGHT | TA_TOP);
  }
  if (rightAxis) {
    SetTextColor(dc, kValueColours[static_cast<int>(values[valueCount - 1])]);
    for (double tick = right.low; tick <= right.high + right.step * 1e-6; tick += right.step) {
      const int y = ValueY(tick, right.low, right.high, area);
      FormatAxisValue(tick, right.decimals, text, sizeof text);
      TextAt(dc, area.right + 4, y - 6, text, TA_LEFT | TA_TOP);
    }
  }
  SelectObject(dc, oldPen);
  DeleteObject(gridPen);

  for (int v = 0; v < valueCount; ++v) {
    const bool onRight = rightAxis && v == valueCount - 1;
    const int index = static_cast<int>(values[v]);
    DrawSeries(dc, area, columns_[index].data(), width, onRight ? right.low : axis.low,
               onRight ? right.high : axis.high, kValueColours[index]);
  }

  // The frame, the unit and the legend.
  HPEN framePen = CreatePen(PS_SOLID, 1, kFrame);
  oldPen = SelectObject(dc, framePen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, area.left - 1, area.top - 1, area.right + 1, area.bottom + 1);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(framePen);
  // The legend: each value's name in its colour, then the unit of the left axis.
  int x = area.left + 6;
  SIZE size;
  for (int v = 0; v < valueCount; ++v) {
    const int index = static_cast<int>(values[v]);
    SetTextColor(dc, kValueColours[index]);
    TextAt(dc, x, area.top + 2, kValueNames[index], TA_LEFT | TA_TOP);
    GetTextExtentPoint32A(dc, kValueNames[index], static_cast<int>(std::strlen(kValueNames[index])),
                          &size);
    x += size.cx + 10;
    if (v == leftCount - 1) {
      SetTextColor(dc, kText);
      std::snprintf(text, sizeof text, "(%s)", unit);
      TextAt(dc, x, area.top + 2, text, TA_LEFT | TA_TOP);
      GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
      x += size.cx + 16;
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
    inRun += 4;
  }
  if (inRun > 0) runs_.push_back(inRun);
  if (runs_.empty()) return;
  HRGN clip = CreateRectRgn(area.left, area.top, area.right, area.bottom);
  SelectClipRgn(dc, clip);
  // Two pixels thick as two thin lines, one pixel apart: a wide pen costs
  // the platform several times as much.
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  PolyPolyline(dc, points_.data(), runs_.data(), static_cast<DWORD>(runs_.size()));
  POINT origin;
  SetViewportOrgEx(dc, 0, 1, &origin);
  PolyPolyline(dc, points_.data(), runs_.data(), static_cast<DWORD>(runs_.size()));
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
}

void TrendWindow::DrawTimeAxis(HDC dc, const RECT& strip, const TrendView& view, std::int32_t offset) {
  // The marks: a short bar per kind of event, in three rows of the strip.
  BuildTrendMarkers(snapshot_, view, markers_.data());
  const int row = (strip.bottom - strip.top) / 3;
  for (int kind = 0; kind < 3; ++kind) {
    HPEN pen = CreatePen(PS_SOLID, 1, kMarkerColours[kind]);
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
  // Mode changes and failures also across the plots, dotted.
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
  const int maxLabels = view.width / 70 > 1 ? view.width / 70 : 1;
  const TimeTicks ticks = ChooseTimeTicks(view.startMs, view.endMs, offset, maxLabels);
  HPEN pen = CreatePen(PS_SOLID, 1, kFrame);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  SetTextColor(dc, kText);
  char text[16];
  for (std::int64_t t = ticks.firstMs; t < view.endMs; t += ticks.stepMs) {
    const int c = view.ColumnOf(t);
    if (c < 0) continue;
    const int x = strip.left + c;
    MoveToEx(dc, x, strip.top, nullptr);
    LineTo(dc, x, strip.bottom + 3);
    FormatClockTime(WallTime{t, offset}, false, text, sizeof text);
    TextAt(dc, x, strip.bottom + 3, text, TA_CENTER | TA_TOP);
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  // The legend of the marks, right of the header.
  int x = strip.right;
  for (int kind = 2; kind >= 0; --kind) {
    SIZE size;
    GetTextExtentPoint32A(dc, kMarkerNames[kind], static_cast<int>(std::strlen(kMarkerNames[kind])), &size);
    x -= size.cx;
    SetTextColor(dc, kMarkerColours[kind]);
    TextAt(dc, x, 10, kMarkerNames[kind], TA_LEFT | TA_TOP);
    RECT box = {x - 12, 12, x - 4, 20};
    FillSolid(dc, box, kMarkerColours[kind]);
    x -= 24;
  }
}

void TrendWindow::DrawReadout(HDC dc, const TrendView& view, std::int32_t offset) {
  if (mouseX_ < 0) return;
  const int c = mouseX_ - plotArea_[0].left;
  if (c < 0 || c >= view.width) return;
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
  const std::int64_t shown =
      nearest >= 0 ? snapshot_.At(static_cast<std::size_t>(nearest)).timeMs : at;
  FormatClockTime(WallTime{shown, offset}, true, lines[0], sizeof lines[0]);
  colours[0] = kText;
  if (nearest >= 0) {
    const TrendSample& sample = snapshot_.At(static_cast<std::size_t>(nearest));
    for (int v = 0; v < kTrendValueCount; ++v, ++count) {
      char value[32] = "-";
      if (std::isfinite(sample.values[v])) {
        FormatAxisValue(sample.values[v], kValueDecimals[v], value, sizeof value);
      }
      std::snprintf(lines[count], sizeof lines[count], "%s  %s", kValueNames[v], value);
      colours[count] = kValueColours[v];
    }
  }
  SIZE size;
  int boxWidth = 0;
  int lineHeight = 13;
  for (int i = 0; i < count; ++i) {
    GetTextExtentPoint32A(dc, lines[i], static_cast<int>(std::strlen(lines[i])), &size);
    if (size.cx > boxWidth) boxWidth = size.cx;
    lineHeight = size.cy;
  }
  boxWidth += 12;
  const int boxHeight = count * lineHeight + 8;
  int x = mouseX_ + 12;
  if (x + boxWidth > plotArea_[0].right) x = mouseX_ - 12 - boxWidth;
  const int y = plotArea_[0].top + 18;
  RECT box = {x, y, x + boxWidth, y + boxHeight};
  FillSolid(dc, box, kReadoutBackground);
  HPEN framePen = CreatePen(PS_SOLID, 1, kFrame);
  oldPen = SelectObject(dc, framePen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(framePen);
  for (int i = 0; i < count; ++i) {
    SetTextColor(dc, colours[i]);
    TextAt(dc, x + 6, y + 4 + i * lineHeight, lines[i], TA_LEFT | TA_TOP);
  }
}
