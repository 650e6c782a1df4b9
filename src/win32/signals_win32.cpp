/*
 * Wraps named Win32 events and a named mutex, made and released as one set. A signal change
 * updates the event and its in-process copy under a guard, then notifies the attached work signal.
 * Without a handle, changes and locking do nothing.
 */
#include "win32/signals_win32.h"

#include "win32/wide_text.h"

bool NamedEventSignal::Create(const char* name) {
  Release();
  const std::wstring wide = WideFromCp1251(name);
  handle_ = CreateEventW(nullptr, TRUE, FALSE, name != nullptr ? wide.c_str() : nullptr);
  set_.store(false);
  return handle_ != nullptr;
}

void NamedEventSignal::Release() {
  HANDLE handle = handle_;
  handle_ = nullptr;
  if (handle != nullptr) CloseHandle(handle);
}

void NamedEventSignal::Change(bool set) {
  std::lock_guard<std::mutex> guard(changeGuard_);
  HANDLE handle = handle_;
  // The copy follows only a call that succeeded, so the next request tries a failed change again.
  if (handle == nullptr || set_.load() == set) return;
  if (set ? SetEvent(handle) : ResetEvent(handle)) set_.store(set);
}

void NamedEventSignal::Set() {
  Change(true);
  // Runs after Change has dropped the guard, even when the event was already set.
  if (work_ != nullptr) work_->Notify();
}

void NamedEventSignal::Reset() {
  Change(false);
  if (work_ != nullptr) work_->Notify();
}

bool NamedEventSignal::IsSet() const {
  return handle_ != nullptr && set_.load();
}

bool NamedMutexLock::Create(const char* name) {
  Release();
  const std::wstring wide = WideFromCp1251(name);
  handle_ = CreateMutexW(nullptr, FALSE, name != nullptr ? wide.c_str() : nullptr);
  return handle_ != nullptr;
}

void NamedMutexLock::Release() {
  HANDLE handle = handle_;
  handle_ = nullptr;
  if (handle != nullptr) CloseHandle(handle);
}

void NamedMutexLock::Lock() {
  if (handle_ == nullptr) return;
  // A holder that ended without releasing leaves the mutex abandoned: the
  // waiter owns it all the same.
  WaitForSingleObject(handle_, INFINITE);
}

// Must run in the thread that locked, once for each Lock, since Win32 mutexes have an owner and a
// count.
void NamedMutexLock::Unlock() {
  if (handle_ != nullptr) ReleaseMutex(handle_);
}

Win32SharedObjects::Win32SharedObjects()
    : signals_{events_[0], events_[1], events_[2], events_[3], events_[4],
               events_[5], events_[6], events_[7], events_[8]} {}

bool Win32SharedObjects::Create() {
  bool created = true;
  for (int i = 0; i < shell_names::kSignalCount; ++i) {
    // Create stands left of && to run even after a failure: if event 2 fails, 3 to 8 are still
    // tried.
    created = events_[i].Create(shell_names::kSignalNames[i]) && created;
  }
  return lock_.Create(shell_names::kQueueLockName) && created;
}

void Win32SharedObjects::Release() {
  for (NamedEventSignal& event : events_) event.Release();
  lock_.Release();
}
