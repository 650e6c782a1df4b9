/*
 * Wraps two comdlg32 functions that are looked up by name, each kept in a static so that the
 * lookup runs once. ChooseFileToOpen fills in the request for the open dialog and goes through
 * ShowOpenFileDialog.
 */
#include "win32/file_dialogs_win32.h"

namespace {

using FileDialog = BOOL(WINAPI*)(OPENFILENAMEW*);

// The dialog function `name` of comdlg32, loaded once and kept to the end.
FileDialog DialogFunction(const char* name) {
  // A failed load is kept too: later calls get null at once and do not try again.
  static HMODULE library = LoadLibraryW(L"comdlg32.dll");
  if (library == nullptr) return nullptr;
  return reinterpret_cast<FileDialog>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

bool ShowOpenFileDialog(OPENFILENAMEW* dialog) {
  static const FileDialog open = DialogFunction("GetOpenFileNameW");
  return open != nullptr && open(dialog) != FALSE;
}

bool ShowSaveFileDialog(OPENFILENAMEW* dialog) {
  static const FileDialog save = DialogFunction("GetSaveFileNameW");
  return save != nullptr && save(dialog) != FALSE;
}

std::wstring ChooseFileToOpen(HWND owner, const std::wstring& kindName, const std::wstring& pattern,
                              const std::wstring& allFilesName, const std::wstring& folder) {
  wchar_t file[MAX_PATH] = {};
  std::wstring filter = kindName;
  // The filter is pairs of name and pattern, each ended by a null; the string's own terminator
  // adds the second null that closes the list.
  filter += L'\0';
  filter += pattern;
  filter += L'\0';
  filter += allFilesName;
  filter += L'\0';
  filter += L"*.*";
  filter += L'\0';
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!ShowOpenFileDialog(&dialog)) return std::wstring();
  return file;
}
