// The read-out under the mouse: the cursor across the plots and, in a box
// beside it, the date and time of the nearest sample, its values as the main
// window shows them with their units, and the mode, failure, mains and
// valves then. Also kept as text in a hidden child, for reading from outside.
#include <cstdio>
#include <string>

#include "panels/mode_display.h"
#include "panels/value_formats.h"
#include "screen/texts.h"
#include "win32/trend_look_win32.h"
#include "win32/trend_window_win32.h"
#include "win32/wide_text.h"

namespace {

using trend_look::kFrame;
using trend_look::kText;
using trend_look::kValueColours;
using trend_look::kValueNames;
constexpr COLORREF kCursor = RGB(96, 96, 96);
constexpr COLORREF kReadoutBackground = RGB(255, 255, 225);
// The date line, five values, mode, failure, mains and valves make exactly ten; a further kind of
// line needs this raised, or Add drops the last one.
constexpr int kReadoutLines = 10;
constexpr std::size_t kLineCapacity = 96;

// Text and colour are parallel arrays; only the first `count` entries are filled, the rest stay
// uninitialised.
struct Readout {
  char lines[kReadoutLines][kLineCapacity];
  COLORREF colours[kReadoutLines];
  int count = 0;

  // The format may take one or two strings: printf ignores a surplus argument, so "%s" alone works
  // with the default `b`. Text longer than a line is cut, and a line beyond the last is dropped
  // silently.
  void Add(COLORREF colour, const char* format, const char* a, const char* b = "") {
    if (count >= kReadoutLines) return;
    std::snprintf(lines[count], kLineCapacity, format, a, b);
    colours[count++] = colour;
  }
};

// A value as the main window's field shows it; never blank.
ValueText ShownValue(TrendValue value, float v) {
  switch (value) {
    case TrendValue::P1:
    case TrendValue::P2:
      return FormatPressure(v);
    case TrendValue::Flow:
      return FormatFlow(v);
    case TrendValue::Temperature:
      return FormatTemperature(v);
    case TrendValue::Svrl:
      break;
  }
  return FixedText(v, 1, 0);
}

void AddSampleLines(const TrendSample& sample, Readout& out) {
  // Indexed by TrendValue like kValueNames and kValueColours, so the three must keep the same
  // order. An empty string marks a value without a unit.
  static const char* const kUnits[kTrendValueCount] = {
      texts::kPressureUnit, texts::kPressureUnit, texts::kFlowUnit, texts::kTemperatureUnit, ""};
  for (int v = 0; v < kTrendValueCount; ++v) {
    const ValueText text = ShownValue(static_cast<TrendValue>(v), sample.values[v]);
    char value[kLineCapacity];
    // Without a unit the shorter format leaves the second argument unread, so no trailing space
    // appears.
    std::snprintf(value, sizeof value, kUnits[v][0] != '\0' ? "%s %s" : "%s", text.text, kUnits[v]);
    out.Add(kValueColours[v], "%s  %s", kValueNames[v], value);
  }
  char mode[48];
  // A mode that FormatModeText can't name is shown by its numeric code instead, reusing the same
  // buffer.
  if (FormatModeText(sample.mode, sample.stepPercent, mode, sizeof mode)) {
    out.Add(kText, texts::kReadoutModeFormat, mode);
  } else {
    std::snprintf(mode, sizeof mode, texts::kReadoutModeCodeFormat,
                  static_cast<unsigned>(sample.mode));
    out.Add(kText, "%s", mode);
  }
  if (sample.failureCode != 0) {
    char failure[48];
    std::snprintf(failure, sizeof failure, texts::kReadoutFailureFormat,
                  static_cast<unsigned>(sample.failureCode));
    out.Add(RGB(200, 0, 0), "%s", failure);
  } else {
    out.Add(kText, "%s", texts::kReadoutNoFailure);
  }
  // Three states: 1 is lost and the only one in red, 0 is present, anything else is unknown.
  out.Add(sample.mains == 1 ? RGB(200, 0, 0) : kText, "%s",
          sample.mains == 1   ? texts::kReadoutMainsLost
          : sample.mains == 0 ? texts::kReadoutMainsPresent
                              : texts::kReadoutMainsUnknown);
  char bits[9];
  // Highest bit first, so 0x05 reads "00000101".
  for (int i = 0; i < 8; ++i) bits[i] = (sample.valveBits & (0x80 >> i)) != 0 ? '1' : '0';
  bits[8] = '\0';
  out.Add(kText, texts::kReadoutValvesFormat, bits);
}

// Converts just as the drawing does, so the widths match; the font must already be selected into
// the DC.
void MeasureText(HDC dc, const char* text, SIZE* size) {
  const std::wstring wide = WideFromCp1251(text);
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), size);
}

}  // namespace

void TrendWindow::DrawReadout(HDC dc, const TrendView& view, std::int32_t offset) {
  if (mouseX_ < 0) return;
  const int c = mouseX_ - plotArea_[0].left;
  if (c < 0 || c >= view.width) return;
  // The checks above ensure the width is at least 1 before this division. Half a column is then
  // added to aim at its middle: 600000 ms over 600 columns gives 1000 ms each, so 500 is added.
  const std::int64_t columnMs = (view.endMs - view.startMs) / view.width;
  const std::int64_t at = view.TimeOf(c) + columnMs / 2;
  // The cursor across the plots, below their legends.
  HPEN pen = CreatePen(PS_DOT, 1, kCursor);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  for (const RECT& plot : plotArea_) {
    MoveToEx(dc, mouseX_, plot.top + Px(trend_look::kLegendBand), nullptr);
    LineTo(dc, mouseX_, plot.bottom);
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);

  const TrendSnapshot& shown = Shown();
  // The limit passed is one column's time, but at least 3000 ms: 6000 ms columns pass 6000, 1000
  // ms columns pass 3000. A negative result means no sample, and the box then holds only the time
  // under the cursor.
  const long nearest = shown.Nearest(at, columnMs > 3000 ? columnMs : 3000);
  Readout readout;
  const std::int64_t when = nearest >= 0 ? shown.At(static_cast<std::size_t>(nearest)).timeMs : at;
  char date[24], time[16];
  FormatClockDate(WallTime{when, offset}, true, date, sizeof date);
  FormatClockTime(WallTime{when, offset}, true, time, sizeof time);
  readout.Add(kText, "%s %s", date, time);
  if (nearest >= 0) AddSampleLines(shown.At(static_cast<std::size_t>(nearest)), readout);

  SIZE size;
  int boxWidth = 0;
  int lineHeight = Px(13);
  for (int i = 0; i < readout.count; ++i) {
    MeasureText(dc, readout.lines[i], &size);
    if (size.cx > boxWidth) boxWidth = size.cx;
    // The height comes from the font, not the characters, so any line's serves for all.
    lineHeight = size.cy;
  }
  // Twice the text's inset used below: 6 on each side, and 4 above and below.
  boxWidth += Px(12);
  const int boxHeight = readout.count * lineHeight + Px(8);
  int x = mouseX_ + Px(12);
  // Flips the box to the cursor's left when it would pass the right edge: at 96 DPI, mouse 700,
  // width 150 and edge 800 give 862, so x becomes 538.
  if (x + boxWidth > plotArea_[0].right) x = mouseX_ - Px(12) - boxWidth;
  const int y = plotArea_[0].top + Px(18);
  RECT box = {x, y, x + boxWidth, y + boxHeight};
  SetBkColor(dc, kReadoutBackground);
  // With no text, ETO_OPAQUE just fills the rectangle with the background colour.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
  HPEN framePen = CreatePen(PS_SOLID, Px(1), kFrame);
  oldPen = SelectObject(dc, framePen);
  // The hollow brush keeps Rectangle from painting over that fill.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  SelectObject(dc, oldBrush);
  // A pen must be out of the DC before it is deleted.
  SelectObject(dc, oldPen);
  DeleteObject(framePen);
  std::string text;
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  for (int i = 0; i < readout.count; ++i) {
    SetTextColor(dc, readout.colours[i]);
    const std::wstring wide = WideFromCp1251(readout.lines[i]);
    TextOutW(dc, x + Px(6), y + Px(4) + i * lineHeight, wide.c_str(),
             static_cast<int>(wide.size()));
    text += (i > 0 ? "\n" : "") + std::string(readout.lines[i]);
  }
  if (readoutText_ != nullptr) SetWindowTextW(readoutText_, WideFromCp1251(text.c_str()).c_str());
}
