// Bringing one of the program's own top-level windows forward, as a second
// press of its key does (help, trends, journal).
#pragma once
#include <windows.h>

// True when `window` exists: it is restored if minimised, shown and brought
// to the front. False when there is none (yet, or any more).
bool BringExistingWindowToFront(HWND window);
