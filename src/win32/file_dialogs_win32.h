// The standard open and save dialogs, with comdlg32 loaded at their first
// use rather than at the program's start: comdlg32 brings the printing
// libraries with it (winspool, and under Wine CUPS with its TLS and Kerberos
// libraries), which cost the start several megabytes and the time to load
// them, for dialogs an operator may never open.
#pragma once
#include <windows.h>

#include <commdlg.h>

#include <string>

// GetOpenFileNameW and GetSaveFileNameW; false also when comdlg32 cannot be
// loaded (as when the operator cancels).
bool ShowOpenFileDialog(OPENFILENAMEW* dialog);
bool ShowSaveFileDialog(OPENFILENAMEW* dialog);

// The open dialog for an existing file, listing `kindName` (`pattern`) and all
// files (`allFilesName`), starting in `folder` (the dialog's own choice when
// empty); the chosen path, or empty when the operator cancels.
std::wstring ChooseFileToOpen(HWND owner, const std::wstring& kindName, const std::wstring& pattern,
                              const std::wstring& allFilesName, const std::wstring& folder);
