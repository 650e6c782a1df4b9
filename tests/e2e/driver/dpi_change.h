// "dpichanged DPI": the message a monitor of another resolution gives the
// main window (WM_DPICHANGED with DPI and a suggested rectangle, the window's
// own position), as Windows sends it when the window moves between monitors
// or the display's scale changes; Wine, with one resolution for all, never
// does. The rectangle is written into the program's memory, as the message
// carries a pointer. Answers how many of the 142 controls then lie where the
// control table scaled to DPI puts them, and the window's client area.
#pragma once
#include <string>

#include "orb_window.h"

std::string DpiChangedAnswer(const OrbWindow& orb, int dpi);

// WM_DPICHANGED to `target`, a window of the program, with `suggested` (its
// rectangle, written into the program's memory as the system would pass it).
bool SendDpiChanged(const OrbWindow& orb, HWND target, int dpi, const RECT& suggested);

// "window-dpichanged KIND DPI X Y": one of the program's other top-level
// windows (KIND: trends, journal, help, alarms, rounds) moved to X, Y, then
// WM_DPICHANGED to DPI with its rectangle scaled by DPI over its own at that
// place, as a move to a monitor of that resolution suggests it, which may
// reach beyond the screen. Answers the window's frame after, and the work
// area of its monitor.
std::string WindowDpiChangedAnswer(const OrbWindow& orb, const std::string& kind, int dpi, int x,
                                   int y);
