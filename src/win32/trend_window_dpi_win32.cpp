// The trend window at its display's resolution: created at its size for 96
// DPI, then scaled to the window's, with the dialog font of that resolution
// and the buttons where they lie at 96 DPI, scaled; again on WM_DPICHANGED.
// The window is kept within its monitor's work area. The drawing scales its margins, offsets and
// pens by Px.
#include "screen/control_scale.h"
#include "win32/dpi_win32.h"
#include "win32/trend_window_win32.h"
#include "win32/window_fit_win32.h"

int TrendWindow::Px(int size) const {
  return ScaleToDpi(size, dpi_);
}

void TrendWindow::ScaleToWindowDpi() {
  childBoxCount_ = 0;  // of a window closed before
  dpi_ = WindowDpi(window_);
  UseFontForDpi();
  ScaleWindowToDpiWithinWorkArea(window_, dpi_);
}

// The stock font needs no deletion, and deleting it does no harm: the
// font is deleted whichever it is, once no window uses it.
void TrendWindow::UseFontForDpi() {
  bool owned = false;
  HFONT font = CreateDialogFontForDpi(dpi_, &owned);
  for (int i = 0; i < childBoxCount_; ++i) {
    SendMessageW(childBoxes_[i].window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  if (font_ != nullptr && font_ != font) DeleteObject(font_);
  font_ = font;
}

void TrendWindow::PlaceButtons() {
  childBoxCount_ = 0;
  for (HWND child = GetWindow(window_, GW_CHILD);
       child != nullptr &&
       childBoxCount_ < static_cast<int>(sizeof childBoxes_ / sizeof childBoxes_[0]);
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT box{};
    GetWindowRect(child, &box);
    MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&box), 2);
    childBoxes_[childBoxCount_++] = ChildBox{child, box};
  }
  PlaceChildren();
}

void TrendWindow::PlaceChildren() {
  for (int i = 0; i < childBoxCount_; ++i) {
    const RECT& box = childBoxes_[i].atLayoutDpi;
    const int left = Px(box.left);
    const int top = Px(box.top);
    MoveWindow(childBoxes_[i].window, left, top, Px(box.right) - left, Px(box.bottom) - top, TRUE);
  }
}

void TrendWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  if (dpi < 1 || window_ == nullptr) return;
  dpi_ = dpi;
  UseFontForDpi();
  PlaceChildren();
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  FitWindowToWorkArea(window_);
  InvalidateRect(window_, nullptr, FALSE);
}
