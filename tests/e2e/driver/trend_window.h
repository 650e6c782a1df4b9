// The program's trend window, found from outside, and the keys and mouse
// moves an operator uses on it.
#pragma once
#include <windows.h>

#include <string>

#include "orb_window.h"

// The trend window of the program's process, or none.
HWND FindTrendWindow(const OrbWindow& orb);

// The JSON fields of the trend window: open, visible, foreground, iconic,
// its frame and its client area in screen coordinates, its title.
std::string TrendWindowFields(const OrbWindow& orb);

// A key press (WM_KEYDOWN, WM_KEYUP) posted to the window that has the
// program's focus, or to the main window when none has it, as the keyboard
// delivers it. KEY: F2, or a character such as 1, 2 or 3.
bool PressKey(const OrbWindow& orb, const std::string& key, std::string& error);

// A real mouse move (SendInput) to a point of the trend window's client area.
bool MoveMouseOverTrends(const OrbWindow& orb, int x, int y, std::string& error);

// The wheel turned `notches` times (up positive) with the mouse at a point
// of the trend window's client area, Ctrl held or not: WM_MOUSEWHEEL posted
// once per notch, as the wheel delivers it.
bool TurnWheelOverTrends(const OrbWindow& orb, int x, int y, int notches, bool control,
                         std::string& error);

// A click on the trend window's button whose text is `text` (UTF-8), as the
// operator's click reaches it (BM_CLICK posted).
bool ClickTrendButton(const OrbWindow& orb, const std::string& text, std::string& error);
// The same for a button of any of the program's windows.
bool ClickButtonTitled(HWND parent, const std::string& text, std::string& error);

// The program's save dialog (the first of its dialogs shown) given the file
// name `path` (UTF-8) and its OK pressed.
bool SaveDialogAs(const OrbWindow& orb, const std::string& path, std::string& error);
