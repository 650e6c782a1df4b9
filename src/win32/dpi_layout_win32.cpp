#include "win32/dpi_layout_win32.h"

#include <commctrl.h>

#include "screen/control_scale.h"
#include "win32/dpi_win32.h"

namespace {

HWND StatusBarOf(HWND window) {
  return FindWindowExA(window, nullptr, STATUSCLASSNAMEA, nullptr);
}

void SetFontOfChildren(HWND window, Win32Controls& controls, HFONT font) {
  const WPARAM handle = reinterpret_cast<WPARAM>(font);
  for (int i = 0; i < kControlCount; ++i) {
    HWND control = controls.ControlHandle(i);
    if (control != nullptr) SendMessageA(control, WM_SETFONT, handle, FALSE);
  }
  HWND statusBar = StatusBarOf(window);
  if (statusBar != nullptr) SendMessageA(statusBar, WM_SETFONT, handle, FALSE);
}

}  // namespace

DpiLayout::~DpiLayout() {
  if (ownedFont_) DeleteObject(font_);
}

void DpiLayout::Apply(HWND window, Win32Controls& controls) {
  const int dpi = WindowDpi(window);
  if (dpi == kLayoutDpi && dpi == SystemDpi()) return;
  UseFontFor(window, controls, dpi);
  MoveControls(controls);
  const SIZE size = WindowSize(window);
  SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND statusBar = StatusBarOf(window);
  if (statusBar != nullptr) SendMessageA(statusBar, WM_SIZE, 0, 0);
}

void DpiLayout::OnDpiChanged(HWND window, Win32Controls& controls, int dpi, const RECT& suggested) {
  if (dpi < 1) return;
  UseFontFor(window, controls, dpi);
  MoveControls(controls);
  const SIZE size = WindowSize(window);
  SetWindowPos(window, nullptr, suggested.left, suggested.top, size.cx, size.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  HWND statusBar = StatusBarOf(window);
  if (statusBar != nullptr) SendMessageA(statusBar, WM_SIZE, 0, 0);
  InvalidateRect(window, nullptr, TRUE);
}

void DpiLayout::Release(HWND window, Win32Controls& controls) {
  if (!ownedFont_) return;
  SetFontOfChildren(window, controls, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  DeleteObject(font_);
  font_ = nullptr;
  ownedFont_ = false;
}

// The new font is given to every control before the old one is deleted.
void DpiLayout::UseFontFor(HWND window, Win32Controls& controls, int dpi) {
  bool owned = false;
  HFONT font = CreateDialogFontForDpi(dpi, &owned);
  SetFontOfChildren(window, controls, font);
  if (ownedFont_) DeleteObject(font_);
  font_ = font;
  ownedFont_ = owned;
  dpi_ = dpi;
}

void DpiLayout::MoveControls(Win32Controls& controls) {
  for (int i = 0; i < kControlCount; ++i) {
    HWND control = controls.ControlHandle(i);
    if (control == nullptr) continue;
    const ControlBox box = ScaledControlBox(i, dpi_);
    MoveWindow(control, box.x, box.y, box.width, box.height, FALSE);
  }
}

// The client area of the layout at 96 DPI, scaled; where the system cannot
// size a frame for the resolution, the whole window is scaled.
SIZE DpiLayout::WindowSize(HWND window) const {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  SIZE frame96;
  SIZE size;
  if (WindowSizeForClient(style, 0, 0, kLayoutDpi, &frame96)) {
    const ClientSize client =
        ScaledClientSize({layoutWidth_ - frame96.cx, layoutHeight_ - frame96.cy}, dpi_);
    if (WindowSizeForClient(style, client.width, client.height, dpi_, &size)) return size;
  }
  return SIZE{ScaleToDpi(layoutWidth_, dpi_), ScaleToDpi(layoutHeight_, dpi_)};
}
