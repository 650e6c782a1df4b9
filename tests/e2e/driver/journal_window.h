// The program's event journal window, found from outside: its state and the
// lines of its list.
#pragma once
#include <string>

#include "orb_window.h"

// {"ok":true,"open":...,"foreground":...,"title":...,"lines":[...]}; the
// lines as the list holds them ("time\tkind\ttext").
std::string JournalWindowState(const OrbWindow& orb);
