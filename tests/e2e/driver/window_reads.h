// Reads of another process's windows that never hang the driver: each
// message is sent with a time-out.
#pragma once
#include <windows.h>

#include <string>

constexpr UINT kReplyTimeoutMs = 3000;

// The window's text by WM_GETTEXTLENGTH and WM_GETTEXT, read in UTF-16 and
// given in UTF-8.
// False when the window does not answer in time.
bool ReadWindowText(HWND window, std::string& text);

// The focused window of the program's interface thread, or none.
HWND FocusedWindow(DWORD threadId);

// SendMessageTimeoutW that reports whether the window answered in time.
bool SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                     DWORD_PTR* result = nullptr, UINT timeoutMs = kReplyTimeoutMs);
