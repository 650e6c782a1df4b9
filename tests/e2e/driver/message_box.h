// Message boxes of the program: found among the top-level dialog windows
// of its process, read and closed from outside.
#pragma once
#include <windows.h>

#include <string>

// The first message box of process `processId`, or none.
HWND FindMessageBox(DWORD processId);

// The first visible message box of any process whose title is `title`:
// a box shown before the program's main window is.
HWND FindMessageBoxTitled(const std::string& title);

// Its title and text (UTF-8).
bool ReadMessageBox(HWND box, std::string& title, std::string& text);

// Presses its first button, as the operator does with OK.
bool CloseMessageBox(HWND box);
