/*
 * Plays tones on a worker thread: Sound stores pitch and length and sets the event, and the thread
 * calls Beep. The busy flag, taken by Sound and cleared after the beep, keeps the stored pair
 * unchanged while the thread reads it.
 */
#include "win32/tone_win32.h"

bool Win32Tone::Start() {
  if (thread_ != nullptr) return true;
  stop_.store(false);
  wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (wake_ == nullptr) return false;
  DWORD threadId = 0;
  thread_ = CreateThread(nullptr, 0, &Win32Tone::ThreadMain, this, 0, &threadId);
  if (thread_ == nullptr) {
    CloseHandle(wake_);
    wake_ = nullptr;
    return false;
  }
  return true;
}

void Win32Tone::Stop() {
  if (thread_ == nullptr) return;
  stop_.store(true);
  SetEvent(wake_);
  // The event may be closed only once the thread has stopped waiting on it.
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
  CloseHandle(wake_);
  wake_ = nullptr;
}

void Win32Tone::Sound(unsigned frequencyHz, unsigned durationMs) {
  // Counted before the test, so dropped tones are included.
  requested_.fetch_add(1);
  if (thread_ == nullptr || busy_.exchange(true)) return;  // dropped
  frequencyHz_.store(frequencyHz);
  durationMs_.store(durationMs);
  SetEvent(wake_);
}

DWORD WINAPI Win32Tone::ThreadMain(LPVOID self) {
  static_cast<Win32Tone*>(self)->Run();
  return 0;
}

void Win32Tone::Run() {
  for (;;) {
    WaitForSingleObject(wake_, INFINITE);
    if (stop_.load()) return;
    Beep(frequencyHz_.load(), durationMs_.load());
    sounded_.fetch_add(1);
    busy_.store(false);
  }
}
