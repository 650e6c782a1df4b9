/*
 * Detects an earlier copy by whether the named mutex already exists, without ever taking ownership
 * of it.
 */
#include "win32/single_instance_win32.h"

#include "win32/wide_text.h"

SingleInstanceLock::~SingleInstanceLock() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

bool SingleInstanceLock::Acquire(const char* windowClass) {
  handle_ = CreateMutexW(nullptr, FALSE, WideFromCp1251(kSingleInstanceLockName).c_str());
  if (handle_ == nullptr || GetLastError() != ERROR_ALREADY_EXISTS) return true;
  CloseHandle(handle_);
  handle_ = nullptr;
  HWND first = FindWindowW(WideFromCp1251(windowClass).c_str(), nullptr);
  if (first != nullptr) {
    // Only a minimised window is restored: SW_RESTORE would also shrink a maximised one.
    if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
    SetForegroundWindow(first);
  }
  return false;
}
