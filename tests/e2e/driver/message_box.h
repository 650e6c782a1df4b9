// Message boxes of the program: found among the top-level dialog windows
// of its process, read and closed from outside.
#pragma once
#include <windows.h>

#include <string>

// The first message box of process `processId`, or none.
HWND FindMessageBox(DWORD processId);

// Its title and text (code page 1251).
bool ReadMessageBox(HWND box, std::string& title, std::string& text);

// Presses its first button, as the operator does with OK.
bool CloseMessageBox(HWND box);
