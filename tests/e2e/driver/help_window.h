// The program's help window, found and used from outside like an operator:
// F1 in the main window, a click on an entry of the contents, a click on a
// jump in the text, and what the window shows.
#pragma once
#include <windows.h>

#include <string>

#include "orb_window.h"

// The JSON answer to "help": whether the help window is open, how many there
// are, its handle, whether it is in front, its title, the contents entries,
// the selected entry and the text of the page shown.
std::string HelpWindowState(const OrbWindow& orb);

// A real F1 key press (SendInput) with the main window in front and the focus
// in control `index` (-1: where it is).
bool PressF1(const OrbWindow& orb, int index, std::string& error);

// A real left click on entry `position` of the help's contents.
bool ClickContentsEntry(const OrbWindow& orb, int position, std::string& error);

// A real left click on the first jump of the page shown whose text is
// `label` (UTF-8).
bool ClickHelpJump(const OrbWindow& orb, const std::string& label, std::string& error);
