/*
 * Registers a window class unless the instance already has one of that name; a class found is kept
 * as it is, whatever procedure is passed.
 */
#include "win32/window_class_win32.h"

#include "win32/shell_names.h"
#include "win32/wide_text.h"

bool RegisterWindowClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC procedure,
                             bool withIcon) {
  WNDCLASSW existing;
  if (GetClassInfoW(instance, name, &existing)) return true;
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  if (withIcon) {
    windowClass.hIcon = LoadIconW(instance, WideFromCp1251(shell_names::kIconResource).c_str());
  }
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // A system colour is given as its index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name;
  return RegisterClassW(&windowClass) != 0;
}
