/*
 * Lets one copy of the program run at a time; the sign is that a named mutex exists, not who owns
 * it. Acquire keeps the mutex handle in the object until the destructor closes it, so the object
 * must outlive the run it guards. A later copy finds the first one's main window, brings it
 * forward and passes on any record path by WM_COPYDATA.
 */
#include "win32/single_instance_win32.h"

#include <vector>

#include "win32/shell_names.h"
#include "win32/wide_text.h"

namespace {

// The first copy's main window: it may still be starting.
constexpr int kWindowWaitMs = 5000;
constexpr int kWindowPollMs = 100;
constexpr UINT kHandOverTimeoutMs = 5000;

HWND FindFirstCopy(const char* windowClass) {
  const std::wstring name = WideFromCp1251(windowClass);
  // Looks before the first sleep and once more at 5000 ms: at most 51 lookups and 50 sleeps, then
  // null.
  for (int waited = 0;; waited += kWindowPollMs) {
    HWND first = FindWindowW(name.c_str(), nullptr);
    if (first != nullptr || waited >= kWindowWaitMs) return first;
    Sleep(kWindowPollMs);
  }
}

// The path in full, as this copy's folder gives it: the first copy may run in another.
std::string FullPath(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::vector<wchar_t> full(length + 1, L'\0');
  if (GetFullPathNameW(wide.c_str(), length + 1, full.data(), nullptr) == 0) return path;
  return Utf8FromWide(full.data());
}

void HandOverRecord(HWND first, const std::string& viewPath) {
  const std::string path = FullPath(viewPath);
  if (path.empty() || path.size() > shell_names::kLongestViewPathBytes) return;
  COPYDATASTRUCT data = {};
  data.dwData = shell_names::kViewRecordCopyData;
  data.cbData = static_cast<DWORD>(path.size());
  data.lpData = const_cast<char*>(path.data());
  DWORD_PTR result = 0;
  SendMessageTimeoutW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                      kHandOverTimeoutMs, &result);
}

}  // namespace

SingleInstanceLock::~SingleInstanceLock() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

bool SingleInstanceLock::Acquire(const char* windowClass, const std::string& viewPath) {
  handle_ = CreateMutexW(nullptr, FALSE, WideFromCp1251(kSingleInstanceLockName).c_str());
  // An existing mutex also yields a valid handle, so only the error code tells the copies apart.
  // If no mutex can be made, the program starts anyway.
  if (handle_ == nullptr || GetLastError() != ERROR_ALREADY_EXISTS) return true;
  CloseHandle(handle_);
  handle_ = nullptr;
  HWND first = FindFirstCopy(windowClass);
  if (first != nullptr) {
    // The first copy may bring its own windows forward once it has the path.
    DWORD processId = 0;
    GetWindowThreadProcessId(first, &processId);
    if (processId != 0) AllowSetForegroundWindow(processId);
    if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
    SetForegroundWindow(first);
    if (!viewPath.empty()) HandOverRecord(first, viewPath);
  }
  // Also reached when no window was found in time; the path is then dropped.
  return false;
}
