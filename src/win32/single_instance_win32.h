// Keeps a second copy of the program from running beside the first: the
// shared signals and the queue lock are named objects that two copies would
// otherwise share.
#pragma once
#include <windows.h>

#include <string>

// The program-unique name of the lock that the first copy holds while it runs.
constexpr char kSingleInstanceLockName[] = "ORB.SingleInstance";

class SingleInstanceLock {
 public:
  SingleInstanceLock() = default;
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // True when this is the only copy (or the lock cannot be made, in which
  // case the program runs as it would without it). False when another copy
  // holds the lock: its main window (waited for a few seconds while that
  // copy starts) is restored and brought to the front, and a record to view
  // (`viewPath`, UTF-8; empty for none) is handed to it to open.
  bool Acquire(const char* windowClass, const std::string& viewPath);

 private:
  HANDLE handle_ = nullptr;
};
