// The program's alarm list and shift-report dialog, driven from outside.
#pragma once
#include <string>

#include "orb_window.h"

// The alarm window's state (as ListWindowState) and whether the main window
// flashes: {"ok":true,"open":...,"title":...,"lines":[...],"flashing":...}.
std::string AlarmWindowState(const OrbWindow& orb);
// Clicks the button of the program's top-level window of `className` whose
// text is `text` (UTF-8); false when there is none.
bool ClickWindowButton(const OrbWindow& orb, const wchar_t* className, const std::string& text);
// The report dialog: open (visible), its status line.
std::string ReportDialogState(const OrbWindow& orb);
// A key press with the Control key held, as real input to the focused window
// of the program (Ctrl+Enter in the alarm list).
bool PressWithControl(const OrbWindow& orb, WORD key, std::string& error);
// Presses the button "No" (IDNO) of a message box.
bool AnswerNo(HWND box);
