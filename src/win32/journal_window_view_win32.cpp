// The journal window's layout at its display's resolution and the drawing of
// its lines: the bar, the columns' titles over the list, and each line in the
// colour of its kind. Sizes are given for 96 DPI and scaled by Px.
#include <algorithm>

#include "screen/control_scale.h"
#include "screen/texts.h"
#include "win32/dpi_win32.h"
#include "win32/journal_window_win32.h"
#include "win32/wide_text.h"

namespace {

// Failures and alarms share one red, and a kind without a case of its own comes out black.
// DrawItem asks for this colour only for unselected lines.
COLORREF KindColour(JournalKind kind) {
  switch (kind) {
    case JournalKind::Failure:
    case JournalKind::Alarm:
      return RGB(210, 0, 0);
    case JournalKind::Command:
      return RGB(0, 0, 200);
    case JournalKind::Unconfirmed:
      return RGB(128, 0, 0);
    case JournalKind::Confirmed:
      return RGB(0, 110, 0);
    case JournalKind::Mains:
      return RGB(160, 80, 0);
    case JournalKind::ReadBack:
      return RGB(128, 0, 128);
    case JournalKind::Program:
      return RGB(90, 90, 90);
    default:
      return RGB(0, 0, 0);
  }
}

// The buffer holds 127 characters and the terminating zero, so a longer text is cut and its width
// is that of the cut part.
std::wstring TextOf(HWND control) {
  wchar_t text[128] = {};
  GetWindowTextW(control, text, 128);
  return text;
}

}  // namespace

int JournalWindow::Px(int size) const {
  return ScaleToDpi(size, dpi_);
}

// Measures in the font that UseDpi last selected into measureDc_. The result is 0 for an empty
// text and also before the first UseDpi, when there is no context yet.
int JournalWindow::TextWidth(const std::wstring& text) const {
  SIZE extent{0, 0};
  if (measureDc_ != nullptr && !text.empty()) {
    GetTextExtentPoint32W(measureDc_, text.c_str(), static_cast<int>(text.size()), &extent);
  }
  return extent.cx;
}

// The font of `dpi` on every child, the heights that follow from it, and the
// columns measured anew.
void JournalWindow::UseDpi(int dpi) {
  dpi_ = dpi > 0 ? dpi : 96;
  bool owned = false;
  HFONT font = CreateDialogFontForDpi(dpi_, &owned);
  if (measureDc_ == nullptr) measureDc_ = CreateCompatibleDC(nullptr);
  // The new font goes into the measuring context, and below to the children, before the old one is
  // deleted: GDI does not delete a font that is still selected into a context.
  if (measureDc_ != nullptr) SelectObject(measureDc_, font);
  for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  // fontOwned_ still speaks of the old font here, so it is overwritten only afterwards. The
  // comparison keeps a font that came back as the same handle.
  if (fontOwned_ && font_ != nullptr && font_ != font) DeleteObject(font_);
  font_ = font;
  fontOwned_ = owned;
  TEXTMETRICW metrics{};
  if (measureDc_ != nullptr) GetTextMetricsW(measureDc_, &metrics);
  // With no metrics to read, 13 scaled pixels stand in for the font's height. At 96 DPI a height
  // of 13 gives items of 16, titles of 19 and a bar of max(21, 23) + 8 = 31.
  const int fontHeight = metrics.tmHeight > 0 ? metrics.tmHeight : Px(13);
  itemHeight_ = fontHeight + Px(3);
  titleHeight_ = fontHeight + Px(6);
  barHeight_ = std::max(fontHeight + Px(8), Px(23)) + Px(8);
  // A list of fixed item height asks for it by WM_MEASUREITEM only at its creation, so a later
  // change has to be sent to it.
  if (list_ != nullptr) SendMessageW(list_, LB_SETITEMHEIGHT, 0, itemHeight_);
  // The widths come before Layout, which takes the scroll extent and the titles' places from them.
  MeasureAllLines();
  Layout();
  InvalidateRect(window_, nullptr, TRUE);
}

// Only ever widens the columns; MeasureAllLines is what starts them afresh.
void JournalWindow::MeasureLine(const Line& line) {
  widest_[kTimeColumn] = std::max(widest_[kTimeColumn], TextWidth(line.time));
  widest_[kKindColumn] = std::max(widest_[kKindColumn], TextWidth(line.kindLabel));
  widest_[kTextColumn] = std::max(widest_[kTextColumn], TextWidth(line.text));
}

// The titles, every kind's label (so that the column does not change when a
// new kind comes), and the lines kept.
void JournalWindow::MeasureAllLines() {
  // An assignment, not a maximum: it drops the widths of the former font or lines, so it must
  // precede the two loops below.
  for (int i = 0; i < kColumnCount; ++i)
    widest_[i] = titles_[i] != nullptr ? TextWidth(TextOf(titles_[i])) : 0;
  for (const char* label : texts::kJournalKindLabels) {
    widest_[kKindColumn] = std::max(widest_[kKindColumn], TextWidth(WideFromCp1251(label)));
  }
  for (const Line& line : lines_) MeasureLine(line);
}

// Each column before the text takes its widest text and a pad on both sides. With widths 60 and 90
// and a pad of 6, the columns start at 0, 72 and 174.
int JournalWindow::ColumnLeft(int column) const {
  int left = 0;
  for (int i = 0; i < column && i < kTextColumn; ++i) left += widest_[i] + 2 * Pad();
  return left;
}

int JournalWindow::ListExtent() const {
  return ColumnLeft(kTextColumn) + widest_[kTextColumn] + 2 * Pad();
}

// The bar: each control as wide as its text and a margin, left to right.
void JournalWindow::PlaceBar() {
  const int height = barHeight_ - Px(8);
  const int top = Px(4);
  int x = Px(6);
  // Both helpers move the shared x on, so the order of the calls below is the order on the screen.
  auto place = [&](HWND control, int width, int boxHeight) {
    MoveWindow(control, x, top, width, boxHeight, TRUE);
    x += width + Px(6);
  };
  // itemHeight_ less Px(3) is the font's height again. At 96 DPI with a font of 13 and boxes of
  // 23, the label starts (23 - 13) / 2 = 5 below their top.
  auto labelTop = [&](HWND label, int width) {
    // A label sits on the line of the boxes' texts.
    MoveWindow(label, x, top + (height - (itemHeight_ - Px(3))) / 2, width, height, TRUE);
    x += width + Px(4);
  };
  labelTop(showLabel_, TextWidth(TextOf(showLabel_)));
  int widestFilter = 0;
  for (const char* name : texts::kJournalFilterNames) {
    widestFilter = std::max(widestFilter, TextWidth(WideFromCp1251(name)));
  }
  // Wide enough for the longest filter name, so the bar does not shift with the choice. A combo
  // box takes its height with the dropped list included, hence 200 and not the bar's height.
  place(filterBox_, widestFilter + GetSystemMetrics(SM_CXVSCROLL) + Px(14), Px(200));
  x += Px(8);
  labelTop(findLabel_, TextWidth(TextOf(findLabel_)));
  place(findEdit_, Px(170), height);
  place(findButton_, TextWidth(TextOf(findButton_)) + Px(20), height);
  x += Px(8);
  place(dayButton_, TextWidth(TextOf(dayButton_)) + Px(20), height);
  place(todayButton_, TextWidth(TextOf(todayButton_)) + Px(20), height);
  RECT client{};
  GetClientRect(window_, &client);
  // The note gets what is left of the bar, and a width of 0 when the window is too narrow for it.
  labelTop(note_, std::max(0, static_cast<int>(client.right) - x - Px(6)));
}

void JournalWindow::Layout() {
  // WM_SIZE can arrive while the window is being created, before there is a list to place.
  if (window_ == nullptr || list_ == nullptr) return;
  RECT client{};
  GetClientRect(window_, &client);
  PlaceBar();
  const int listTop = barHeight_ + titleHeight_;
  MoveWindow(list_, 0, listTop, client.right,
             std::max(0, static_cast<int>(client.bottom) - listTop), TRUE);
  SendMessageW(list_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(ListExtent()), 0);
  // Last, because the titles follow the list's position and scroll, which the two calls above may
  // change.
  PlaceTitles();
}

// Over the list's columns, moved with its horizontal scroll.
void JournalWindow::PlaceTitles() {
  POINT origin{0, 0};
  // The list's client origin in the window's coordinates, so that its sunken edge is counted in.
  MapWindowPoints(list_, window_, &origin, 1);
  RECT listClient{};
  GetClientRect(list_, &listClient);
  const int scrolled = GetScrollPos(list_, SB_HORZ);
  for (int i = 0; i < kColumnCount; ++i) {
    const int left = origin.x + ColumnLeft(i) + Pad() - scrolled;
    // The text title reaches the list's right edge. For a client width of 800 and a column at 174
    // with pad 6 it is 614 wide; scrolled by 40 it starts 40 further left and is 654 wide.
    const int width = i < kTextColumn
                          ? widest_[i]
                          : std::max(widest_[i], static_cast<int>(listClient.right) -
                                                     ColumnLeft(i) - 2 * Pad() + scrolled);
    MoveWindow(titles_[i], left, barHeight_ + Px(2), width, titleHeight_ - Px(3), TRUE);
  }
}

void JournalWindow::DrawItem(const DRAWITEMSTRUCT& item) {
  // The item number is -1 when an empty list is asked to draw its focus.
  if (item.itemID == static_cast<UINT>(-1)) return;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  HDC dc = item.hDC;
  FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // shown_ holds line numbers, not positions in lines_: with firstLine_ at 100, the number 107 is
  // lines_[7]. A number below firstLine_ is ruled out before the subtraction, which would wrap
  // around. Such an item stays a blank background.
  const std::size_t index = item.itemID;
  if (index >= shown_.size() || shown_[index] < firstLine_ ||
      shown_[index] - firstLine_ >= lines_.size()) {
    return;
  }
  const Line& line = lines_[static_cast<std::size_t>(shown_[index] - firstLine_)];
  SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : KindColour(line.kind));
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc, font_);
  const std::wstring* parts[kColumnCount] = {&line.time, &line.kindLabel, &line.text};
  for (int column = 0; column < kColumnCount; ++column) {
    RECT cell = item.rcItem;
    cell.left = item.rcItem.left + ColumnLeft(column) + Pad();
    // Time and kind end at their column's width, while the text may run on to the list's full
    // extent, so that scrolling can bring its end into view.
    cell.right = column < kTextColumn
                     ? cell.left + widest_[column]
                     : std::max(item.rcItem.right, item.rcItem.left + ListExtent());
    DrawTextW(dc, parts[column]->c_str(), static_cast<int>(parts[column]->size()), &cell,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  // The context is the list's, so it gets its own font back; font_ must not stay selected there
  // when UseDpi deletes it.
  SelectObject(dc, oldFont);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &item.rcItem);
}
