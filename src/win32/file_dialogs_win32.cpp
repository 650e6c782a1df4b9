#include "win32/file_dialogs_win32.h"

namespace {

using FileDialog = BOOL(WINAPI*)(OPENFILENAMEW*);

// The dialog function `name` of comdlg32, loaded once and kept to the end.
FileDialog DialogFunction(const char* name) {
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
