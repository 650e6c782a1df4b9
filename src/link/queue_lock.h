// The lock of the request queue ("syncMutex"): a plain std::mutex on the host,
// the named mutex on Windows.
#pragma once

class QueueLock {
 public:
  virtual ~QueueLock() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

class QueueLockGuard {
 public:
  explicit QueueLockGuard(QueueLock& lock) : lock_(lock) { lock_.Lock(); }
  ~QueueLockGuard() { lock_.Unlock(); }
  QueueLockGuard(const QueueLockGuard&) = delete;
  QueueLockGuard& operator=(const QueueLockGuard&) = delete;

 private:
  QueueLock& lock_;
};
