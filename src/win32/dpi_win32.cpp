/*
 * Answers questions about display resolution, frame size and dialog font for the layout code. The
 * newer DPI functions are looked up in user32 at run time, so the program also starts where
 * Windows lacks them; each caller then falls back to an older call or reports that it cannot
 * answer.
 */
#include "win32/dpi_win32.h"

#include "screen/control_scale.h"

namespace {

using SetContextFunction = BOOL(WINAPI*)(HANDLE);
using SetAwareFunction = BOOL(WINAPI*)();
using IsAwareFunction = BOOL(WINAPI*)();
using DpiForWindowFunction = UINT(WINAPI*)(HWND);
using DpiForSystemFunction = UINT(WINAPI*)();
using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 and _PER_MONITOR_AWARE.
const HANDLE kPerMonitorV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
const HANDLE kPerMonitor = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-3));

template <typename Function>
Function User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kLayoutDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kLayoutDpi;
}

}  // namespace

// Tries the most capable mode first and stops at the first one accepted. Has to run before any
// window is created; a process that is already aware, by its manifest for example, is left as it
// is.
void DeclareDpiAwareness() {
  auto isAware = User32Function<IsAwareFunction>("IsProcessDPIAware");
  if (isAware != nullptr && isAware()) return;
  auto setContext = User32Function<SetContextFunction>("SetProcessDpiAwarenessContext");
  if (setContext != nullptr && (setContext(kPerMonitorV2) || setContext(kPerMonitor))) return;
  auto setAware = User32Function<SetAwareFunction>("SetProcessDPIAware");
  if (setAware != nullptr) setAware();
}

int SystemDpi() {
  auto forSystem = User32Function<DpiForSystemFunction>("GetDpiForSystem");
  const int dpi = forSystem != nullptr ? static_cast<int>(forSystem()) : 0;
  return dpi > 0 ? dpi : ScreenDpi();
}

int WindowDpi(HWND window) {
  auto forWindow = User32Function<DpiForWindowFunction>("GetDpiForWindow");
  // 0 stands for a missing function, a null window or a failed query, and leads to the system's
  // resolution.
  const int dpi =
      forWindow != nullptr && window != nullptr ? static_cast<int>(forWindow(window)) : 0;
  return dpi > 0 ? dpi : SystemDpi();
}

// On false *size is untouched; DpiLayout::SizeWindow relies on this by filling in a fallback
// first. Without the per-DPI function, only the system's own resolution can be answered.
bool WindowSizeForClient(DWORD style, int width, int height, int dpi, SIZE* size) {
  RECT frame = {0, 0, width, height};
  auto adjustForDpi = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  if (adjustForDpi != nullptr) {
    if (!adjustForDpi(&frame, style, FALSE, 0, static_cast<UINT>(dpi))) return false;
  } else if (dpi != SystemDpi() || !AdjustWindowRectEx(&frame, style, FALSE, 0)) {
    return false;
  }
  // The frame grows outwards, so left and top go negative: width 800 with borders of 8 runs from
  // -8 to 808, giving 816.
  size->cx = frame.right - frame.left;
  size->cy = frame.bottom - frame.top;
  return true;
}

// The caller deletes the font only when *owned is true; otherwise it is the shared stock font.
HFONT CreateDialogFontForDpi(int dpi, bool* owned) {
  *owned = false;
  HFONT stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const int systemDpi = SystemDpi();
  LOGFONTW font;
  if (dpi == systemDpi || GetObjectW(stock, sizeof font, &font) != sizeof font) return stock;
  // The stock font is made for the system's resolution.
  font.lfHeight = FontHeightAtDpi(font.lfHeight, systemDpi, dpi);
  // Zero lets Windows choose the width that suits the new height.
  font.lfWidth = 0;
  HFONT scaled = CreateFontIndirectW(&font);
  if (scaled == nullptr) return stock;
  *owned = true;
  return scaled;
}
