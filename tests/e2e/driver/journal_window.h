// The program's event journal window, found from outside: its state and the
// lines of its list.
#pragma once
#include <string>

#include "orb_window.h"

// {"ok":true,"open":...,"foreground":...,"title":...,"lines":[...]}; the
// lines as the list holds them ("time\tkind\ttext").
std::string JournalWindowState(const OrbWindow& orb);

// The same of any top-level window of the program with one list (the alarm
// list's too); its lines as the list holds them, tab-separated.
std::string ListWindowState(const OrbWindow& orb, const wchar_t* className);
// The program's top-level window of `className`, or none.
HWND FindProgramWindow(const OrbWindow& orb, const wchar_t* className);
// The columns of the journal window measured from outside, at the window's
// resolution in the program's dialog font of it: each column's room (its
// title's width; the text column's from its left to the list's horizontal
// extent) beside the widest text of the column among the lines.
// {"ok":true,"dpi":..,"columns":[{"left","width","widest","widest_text"}..],
//  "text_room":..,"client_width":..}
// `dpi` 0: the window's as the system reports it.
std::string JournalFitAnswer(const OrbWindow& orb, int dpi = 0);
// WM_DPICHANGED to `dpi` with the window's frame scaled; then the fit at `dpi`.
std::string JournalDpiChanged(const OrbWindow& orb, int dpi);
// Sizes the journal window to `width` by `height` (outer, pixels).
std::string JournalResize(const OrbWindow& orb, int width, int height);
// Chooses group `filter` (the order of the window's list) as the operator
// does; then the state.
std::string JournalChooseFilter(const OrbWindow& orb, int filter);
// Types `text` (UTF-8) into the search field and clicks "Найти далее"; then
// the state, whose "caret" is the line found.
std::string JournalFind(const OrbWindow& orb, const std::string& text);
