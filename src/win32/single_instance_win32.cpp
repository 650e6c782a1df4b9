#include "win32/single_instance_win32.h"

SingleInstanceLock::~SingleInstanceLock() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

bool SingleInstanceLock::Acquire(const char* windowClass) {
  handle_ = CreateMutexA(nullptr, FALSE, kSingleInstanceLockName);
  if (handle_ == nullptr || GetLastError() != ERROR_ALREADY_EXISTS) return true;
  CloseHandle(handle_);
  handle_ = nullptr;
  HWND first = FindWindowA(windowClass, nullptr);
  if (first != nullptr) {
    if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
    SetForegroundWindow(first);
  }
  return false;
}
