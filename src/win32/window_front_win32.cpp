/*
 * Checks that the handle still names a window before restoring, showing and raising it.
 */
#include "win32/window_front_win32.h"

bool BringExistingWindowToFront(HWND window) {
  if (window == nullptr || !IsWindow(window)) return false;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  BringWindowToTop(window);
  return true;
}
