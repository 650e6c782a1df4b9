// The display's resolution as Windows reports it, from Windows 7 on: the
// functions of later systems are looked up at run time, with the older
// ones as the fallback.
#pragma once
#include <windows.h>

// Makes the process DPI-aware when its manifest did not (a system that does
// not read it): per monitor (v2, then v1) where the system has it, else
// system-wide. Call before the first window is created.
void DeclareDpiAwareness();

// Dots per inch of the system (the primary display at start) and of the
// monitor `window` is on (the system's where the system cannot tell).
int SystemDpi();
int WindowDpi(HWND window);

// The outer size of a window with style `style` and client area `width` by
// `height` at `dpi`. False where the system cannot size a frame for another
// resolution than the system's.
bool WindowSizeForClient(DWORD style, int width, int height, int dpi, SIZE* size);

// The dialog font (the system's GUI font) at `dpi`: the stock font itself at
// the system's resolution, else a font of the caller's, which it deletes
// with DeleteObject once no window uses it. `owned` tells which.
HFONT CreateDialogFontForDpi(int dpi, bool* owned);
