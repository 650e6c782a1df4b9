// filedialogscheck.exe: the open and save dialogs, whose comdlg32 is loaded
// at their first use, come up. Each dialog is looked for from a second
// thread and cancelled once it is seen; a dialog never seen within the time
// is a fault (the library or its function was not found, and the operator's
// click would have done nothing). Prints each fault; exits 1 when there is one.
#include <windows.h>

#include <cstdio>

#include "win32/file_dialogs_win32.h"

namespace {

constexpr DWORD kDialogWaitMs = 20000;

struct Watch {
  DWORD threadId = 0;  // the thread that shows the dialog
  volatile LONG seen = 0;
};

BOOL CALLBACK CancelIfDialog(HWND window, LPARAM context) {
  auto* watch = reinterpret_cast<Watch*>(context);
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (lstrcmpW(name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  InterlockedExchange(&watch->seen, 1);
  PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  return FALSE;
}

DWORD WINAPI CancelWhenShown(LPVOID context) {
  auto* watch = static_cast<Watch*>(context);
  for (DWORD waited = 0; waited < kDialogWaitMs && watch->seen == 0; waited += 50) {
    EnumThreadWindows(watch->threadId, &CancelIfDialog, reinterpret_cast<LPARAM>(watch));
    Sleep(50);
  }
  return 0;
}

// Shows one dialog with a watcher beside it; true when it was seen.
bool ComesUp(bool (*show)(OPENFILENAMEW*)) {
  wchar_t file[MAX_PATH] = {};
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = L"CSV\0*.csv\0\0";
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  Watch watch;
  watch.threadId = GetCurrentThreadId();
  HANDLE watcher = CreateThread(nullptr, 0, &CancelWhenShown, &watch, 0, nullptr);
  if (watcher == nullptr) return false;
  const bool chosen = show(&dialog);
  WaitForSingleObject(watcher, INFINITE);
  CloseHandle(watcher);
  return watch.seen != 0 && !chosen;  // cancelled: nothing chosen
}

}  // namespace

int main() {
  int faults = 0;
  if (!ComesUp(&ShowOpenFileDialog)) {
    std::printf("FAULT: the open dialog did not come up\n");
    ++faults;
  }
  if (!ComesUp(&ShowSaveFileDialog)) {
    std::printf("FAULT: the save dialog did not come up\n");
    ++faults;
  }
  std::printf("%s: %d fault(s)\n", faults == 0 ? "ok" : "FAILED", faults);
  return faults == 0 ? 0 : 1;
}
