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
#include "link/signal_flag.h"
#include "link/work_signal.h"
#include "panels/address_text.h"
#include "panels/entry_fields.h"
#include "panels/shared_signals.h"
#include "panels/write_values.h"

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

// Address text and stored field texts set directly by a test; the values
// of a request are read from them as the panels read them.
class TestSources final : public CommandSources {
 public:
  RequestValues ValuesOf(RequestKind kind) const override {
    RequestValues values;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      values.address = SlaveAddressByte(address_.c_str(), kAddressTextCapacity);
    }
    int fields[kMaxRequestValues];
    values.count = FieldsOfWrite(kind, fields, kMaxRequestValues);
    for (int i = 0; i < values.count; ++i) {
      const std::string& text = Text(fields[i]);
      values.values[i] = FieldValueOfText(fields[i], text.c_str(), text.size() + 1);
    }
    return values;
  }
  const char* StoredText(int control) const override { return Text(control).c_str(); }
  const char* ReadBackText(int control) const override {
    auto it = readBacks_.find(control);
    return it == readBacks_.end() ? "" : it->second.c_str();
  }
  void SetReadBack(int control, const std::string& text) { readBacks_[control] = text; }
  void SetAddress(const std::string& text) {
    std::lock_guard<std::mutex> guard(mutex_);
    address_ = text;
  }
  void SetText(int control, const std::string& text) { texts_[control] = text; }

 private:
  const std::string& Text(int control) const {
    static const std::string kNone;
    auto it = texts_.find(control);
    return it == texts_.end() ? kNone : it->second;
  }

  mutable std::mutex mutex_;
  std::string address_ = "01";
  std::map<int, std::string> texts_;
  std::map<int, std::string> readBacks_;
};
