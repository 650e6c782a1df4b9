// The help window at its display's resolution: created at its size for 96
// DPI, then scaled to the window's and kept within its monitor's work area;
// on WM_DPICHANGED the font of the contents is made anew and the window
// takes the suggested rectangle, fitted to the work area again.
#include "screen/control_scale.h"
#include "win32/dpi_win32.h"
#include "win32/help_window_win32.h"
#include "win32/window_fit_win32.h"

int HelpWindow::Px(int size) const {
  return ScaleToDpi(size, dpi_);
}

void HelpWindow::SizeForWindowDpi() {
  dpi_ = WindowDpi(window_);
  ScaleWindowToDpiWithinWorkArea(window_, dpi_);
}

void HelpWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  if (dpi < 1 || window_ == nullptr) return;
  dpi_ = dpi;
  HFONT font = CreateListFont();
  if (font != nullptr) {
    if (contents_ != nullptr)
      SendMessageW(contents_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (text_ != nullptr && !richEdit_) {
      SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;
  }
  // The new size sends WM_SIZE, which lays the children out.
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  FitWindowToWorkArea(window_);
}
