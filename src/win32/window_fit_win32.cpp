/*
 * Keeps a window within its monitor's work area: the rectangle is worked out first, and the window
 * is moved only if that differs from its frame.
 */
#include "win32/window_fit_win32.h"

#include "screen/control_scale.h"

RECT FitRectIntoArea(RECT box, const RECT& area) {
  const LONG areaWidth = area.right - area.left;
  const LONG areaHeight = area.bottom - area.top;
  if (areaWidth <= 0 || areaHeight <= 0) return box;
  LONG width = box.right - box.left;
  LONG height = box.bottom - box.top;
  // The size is cut before the position, so the last two steps cannot push the far sides out
  // again. In an area of 1366 by 728, a box at 120, 90 of 1320 by 930 becomes 728 high and moves
  // to 46, 0.
  if (width > areaWidth) width = areaWidth;
  if (height > areaHeight) height = areaHeight;
  LONG left = box.left;
  LONG top = box.top;
  if (left + width > area.right) left = area.right - width;
  if (top + height > area.bottom) top = area.bottom - height;
  if (left < area.left) left = area.left;
  if (top < area.top) top = area.top;
  return RECT{left, top, left + width, top + height};
}

void FitWindowToWorkArea(HWND window) {
  if (window == nullptr) return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  RECT frame{};
  if (!GetWindowRect(window, &frame)) return;
  const RECT fitted = FitRectIntoArea(frame, monitor.rcWork);
  if (EqualRect(&fitted, &frame)) return;
  SetWindowPos(window, nullptr, fitted.left, fitted.top, fitted.right - fitted.left,
               fitted.bottom - fitted.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ScaleWindowToDpiWithinWorkArea(HWND window, int dpi) {
  if (window == nullptr) return;
  // The frame is scaled in place first, since the fit works from the size the window then has.
  if (dpi != kLayoutDpi) {
    RECT frame{};
    GetWindowRect(window, &frame);
    SetWindowPos(window, nullptr, 0, 0, ScaleToDpi(frame.right - frame.left, dpi),
                 ScaleToDpi(frame.bottom - frame.top, dpi),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  FitWindowToWorkArea(window);
}
