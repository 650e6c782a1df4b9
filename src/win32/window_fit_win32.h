// Fitting one of the program's resizable top-level windows (trends, help,
// journal) to the work area of the monitor it is on: a window scaled up on a
// small screen, or moved to another monitor, keeps its frame, its axes and
// its scroll bars on the screen. The main window keeps its fixed size.
#pragma once
#include <windows.h>

// `box` made to fit `area`: each side cut to the area's, then moved so that
// it lies wholly inside (an empty area leaves the box as it is).
RECT FitRectIntoArea(RECT box, const RECT& area);

// Moves and sizes `window` so that it lies within the work area of its
// monitor (the nearest one); a window that fits already is left alone.
void FitWindowToWorkArea(HWND window);

// Sizes `window`, made for 96 DPI, to `dpi` (its outer size scaled), then
// fits it to its monitor's work area.
void ScaleWindowToDpiWithinWorkArea(HWND window, int dpi);
