#include "win32/dpi_layout_win32.h"

#include <commctrl.h>

#include "screen/control_scale.h"
#include "screen/control_table.h"
#include "win32/dpi_win32.h"

namespace {

HWND StatusBarOf(HWND window) {
  return FindWindowExW(window, nullptr, STATUSCLASSNAMEW, nullptr);
}

void SetFontOfChildren(HWND window, Win32Controls& controls, HFONT font) {
  const WPARAM handle = reinterpret_cast<WPARAM>(font);
  for (int i = 0; i < kControlCount; ++i) {
    HWND control = controls.ControlHandle(i);
    if (control != nullptr) SendMessageW(control, WM_SETFONT, handle, FALSE);
  }
  HWND statusBar = StatusBarOf(window);
  if (statusBar != nullptr) SendMessageW(statusBar, WM_SETFONT, handle, FALSE);
}

}  // namespace

DpiLayout::~DpiLayout() {
  if (ownedFont_) DeleteObject(font_);
}

void DpiLayout::Apply(HWND window, Win32Controls& controls) {
  TakeLayoutMargins(controls);
  const int dpi = WindowDpi(window);
  if (dpi == kLayoutDpi && dpi == SystemDpi()) return;
  RECT frame{};
  GetWindowRect(window, &frame);
  LayOut(window, controls, dpi, POINT{frame.left, frame.top});
}

void DpiLayout::OnDpiChanged(HWND window, Win32Controls& controls, int dpi, const RECT& suggested) {
  if (dpi < 1) return;
  LayOut(window, controls, dpi, POINT{suggested.left, suggested.top});
  InvalidateRect(window, nullptr, TRUE);
}

// The controls move before they get the font: an edit field takes its
// margins from the font and its own width, as when it was created.
void DpiLayout::LayOut(HWND window, Win32Controls& controls, int dpi, POINT position) {
  dpi_ = dpi;
  MoveControls(controls);
  UseFontFor(window, controls, dpi);
  SetFieldMargins(controls);
  SizeWindow(window, position);
  HWND statusBar = StatusBarOf(window);
  if (statusBar != nullptr) SendMessageW(statusBar, WM_SIZE, 0, 0);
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
}

// The fields lie at their boxes of 96 DPI still. Where the system's
// resolution is another, they are given the dialog font of 96 DPI for the
// reading, so that the margins are those of the layout at 96 DPI.
void DpiLayout::TakeLayoutMargins(Win32Controls& controls) {
  bool owned = false;
  HFONT font96 = CreateDialogFontForDpi(kLayoutDpi, &owned);
  const WPARAM stock = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  for (int i = 0; i < kControlCount; ++i) {
    HWND control = controls.ControlHandle(i);
    if (control == nullptr || !IsEntryField(i)) continue;
    if (owned) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font96), FALSE);
    const LRESULT margins = SendMessageW(control, EM_GETMARGINS, 0, 0);
    leftMargins_[i] = LOWORD(margins);
    rightMargins_[i] = HIWORD(margins);
    if (owned) SendMessageW(control, WM_SETFONT, stock, FALSE);
  }
  if (owned) DeleteObject(font96);
}

void DpiLayout::SetFieldMargins(Win32Controls& controls) {
  for (int i = 0; i < kControlCount; ++i) {
    HWND control = controls.ControlHandle(i);
    if (control == nullptr || !IsEntryField(i)) continue;
    const int left = MarginAtDpi(leftMargins_[i], kLayoutDpi, dpi_);
    const int right = MarginAtDpi(rightMargins_[i], kLayoutDpi, dpi_);
    SendMessageW(control, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(left, right));
  }
}

void DpiLayout::MoveControls(Win32Controls& controls) {
  for (int i = 0; i < kControlCount; ++i) {
    HWND control = controls.ControlHandle(i);
    if (control == nullptr) continue;
    const ControlBox box = ScaledControlBox(i, dpi_);
    MoveWindow(control, box.x, box.y, box.width, box.height, FALSE);
  }
}

// The client area of the layout at 96 DPI, scaled. The frame for it comes
// from the system; where the frame drawn is another (Wine keeps the
// system's frame at every resolution), a second step corrects the size by
// the difference. Where the system has no frame of 96 DPI to tell the
// layout's client area, the whole window is scaled.
void DpiLayout::SizeWindow(HWND window, POINT position) {
  constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
  const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  SIZE frame96{};
  if (!WindowSizeForClient(style, 0, 0, kLayoutDpi, &frame96)) {
    SetWindowPos(window, nullptr, position.x, position.y, ScaleToDpi(layoutWidth_, dpi_),
                 ScaleToDpi(layoutHeight_, dpi_), kFlags);
    return;
  }
  const ClientSize client =
      ScaledClientSize({layoutWidth_ - frame96.cx, layoutHeight_ - frame96.cy}, dpi_);
  SIZE size{client.width + frame96.cx, client.height + frame96.cy};
  WindowSizeForClient(style, client.width, client.height, dpi_, &size);  // else the frame of 96
  SetWindowPos(window, nullptr, position.x, position.y, size.cx, size.cy, kFlags);
  RECT drawn{};
  if (!GetClientRect(window, &drawn)) return;
  const int wider = client.width - drawn.right;
  const int taller = client.height - drawn.bottom;
  if (wider != 0 || taller != 0) {
    SetWindowPos(window, nullptr, position.x, position.y, size.cx + wider, size.cy + taller,
                 kFlags);
  }
}
