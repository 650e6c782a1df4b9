// "fit": whether each control's text fits its client area, measured from
// outside with GetTextExtentPoint32W in the control's font: for every one of
// the 142 controls its text, the text's extent (its trailing blanks
// included: a static control breaks a line too wide for them before its
// last word), and the room the control leaves for it (the client area less
// a button's edges and focus frame, an edit field's left margin, a
// drop-down list's button).
#pragma once
#include <string>

#include "orb_window.h"

// `layoutDpi`: the resolution the program laid its window out for, where
// it is not the window's own (after "dpichanged"); 0 for the window's.
std::string TextFitAnswer(const OrbWindow& orb, int layoutDpi);

// Dots per inch of the window (the system's where the system cannot tell).
int DpiOfWindow(HWND window);
