// Host implementations of the small seams for tests: a std::mutex queue lock,
// atomic signals, a fixed set of request sources.
#pragma once
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "link/queue_lock.h"
#include "link/request_sources.h"
#include "panels/address_text.h"
#include "link/signal_flag.h"
#include "link/work_signal.h"

class StdQueueLock final : public QueueLock {
 public:
  void Lock() override { mutex_.lock(); }
  void Unlock() override { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// `notify`, when set, is told of every Set and Reset (ConnectEvent wakes the
// poll thread).
class AtomicSignal final : public SignalFlag {
 public:
  void Set() override {
    value_.store(true);
    if (notify != nullptr) notify->Notify();
  }
  void Reset() override {
    value_.store(false);
    if (notify != nullptr) notify->Notify();
  }
  bool IsSet() const override { return value_.load(); }

  WorkSignal* notify = nullptr;

 private:
  std::atomic<bool> value_{false};
};

struct TestSignals {
  AtomicSignal connect, remConn, paRefCh, qaRefCh, qmRefCh, regimeCh, valveCh, errF, batF;
  SharedSignals shared{connect, remConn, paRefCh, qaRefCh, qmRefCh, regimeCh, valveCh, errF, batF};
};

// Address text and stored field texts set directly by a test.
class TestSources final : public RequestSources {
 public:
  std::uint8_t AddressByte() const override {
    std::lock_guard<std::mutex> guard(mutex_);
    return SlaveAddressByte(address_.c_str(), kAddressTextCapacity);
  }
  const char* StoredText(int control) const override {
    auto it = texts_.find(control);
    return it == texts_.end() ? "" : it->second.c_str();
  }
  void SetAddress(const std::string& text) {
    std::lock_guard<std::mutex> guard(mutex_);
    address_ = text;
  }
  void SetText(int control, const std::string& text) { texts_[control] = text; }

 private:
  mutable std::mutex mutex_;
  std::string address_ = "01";
  std::map<int, std::string> texts_;
};
