// The window class of the program's separate windows and dialogs.
#pragma once
#include <windows.h>

// Registers class `name` with `procedure`, the arrow cursor and the dialog
// face, and with the program's icon when `withIcon`, unless it is registered
// already; false when it cannot be registered.
bool RegisterWindowClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC procedure,
                             bool withIcon = true);
