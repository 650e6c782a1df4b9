// The shared signals as named manual-reset events and the queue lock as the
// named mutex "syncMutex". Created in a fixed order, released in the same order.
#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>

#include "link/queue_lock.h"
#include "link/signal_flag.h"
#include "link/work_signal.h"
#include "panels/shared_signals.h"
#include "screen/texts.h"
#include "win32/shell_names.h"

// A named manual-reset event used as a boolean, tested without waiting.
// Only this process sets and resets its signals, so a test reads the state
// it last gave the event instead of asking the system (each such question is
// a round trip to the Wine server under Wine).
class NamedEventSignal final : public SignalFlag {
 public:
  bool Create(const char* name);
  void Release();

  void Set() override;
  void Reset() override;
  bool IsSet() const override;
  // Tells `work` of every Set and Reset from now on (ConnectEvent wakes the
  // poll thread); null for none.
  void NotifyOnChange(WorkSignal* work) { work_ = work; }

 private:
  void Change(bool set);

  HANDLE handle_ = nullptr;
  // The event's state as Set and Reset left it; changes of the event and of
  // this copy are one step under the guard, so the two never differ.
  std::atomic<bool> set_{false};
  std::mutex changeGuard_;
  WorkSignal* work_ = nullptr;
};

// The queue lock: the named mutex, created not owned.
class NamedMutexLock final : public QueueLock {
 public:
  bool Create(const char* name);
  void Release();

  void Lock() override;
  void Unlock() override;

 private:
  HANDLE handle_ = nullptr;
};

// The nine shared signals and the queue lock of one run of the program.
class Win32SharedObjects {
 public:
  Win32SharedObjects();
  Win32SharedObjects(const Win32SharedObjects&) = delete;
  Win32SharedObjects& operator=(const Win32SharedObjects&) = delete;

  // The nine signals in their order, then the lock; false if any fails.
  bool Create();
  // Releases in the order of creation; what is not held is skipped.
  void Release();

  SharedSignals& Signals() { return signals_; }
  // ConnectEvent tells `work` of each change.
  void NotifyConnectChanges(WorkSignal& work) { events_[0].NotifyOnChange(&work); }
  QueueLock& Lock() { return lock_; }

 private:
  NamedEventSignal events_[shell_names::kSignalCount];
  SharedSignals signals_;
  NamedMutexLock lock_;
};
