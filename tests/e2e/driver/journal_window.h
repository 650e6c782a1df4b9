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
