// Files that fail on cue for the writer thread's tests: a session record
// file and a line log file. The line log's file keeps its lines in memory,
// notes the thread of every call and can hold its first write until told.
#pragma once
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "records/line_log_file.h"
#include "records/session_record.h"

// A file whose Append fails from the given call on, after writing the
// first `partBytes` bytes of that call's line (a disk that fills mid-row).
class FailingFile final : public RecordFile {
 public:
  explicit FailingFile(int failFrom, std::size_t partBytes = 0)
      : failFrom_(failFrom), partBytes_(partBytes) {}
  bool Open(const char*) override {
    ++opens;
    return openSucceeds;
  }
  bool Append(const char* bytes, std::size_t length) override {
    if (++appends >= failFrom_) {
      written.append(bytes, std::min(length, partBytes_));
      return false;
    }
    written.append(bytes, length);
    return true;
  }
  bool CutBack(std::uint64_t size) override {
    if (size > written.size()) return false;
    written.resize(size);
    return true;
  }
  void Close() override { ++closes; }
  bool openSucceeds = true;
  int opens = 0, appends = 0, closes = 0;
  std::string written;

 private:
  int failFrom_;
  std::size_t partBytes_;
};

class FakeLogFile final : public LogFile {
 public:
  bool OpenForAppend(const char*) override {
    Note();
    open_ = opens;
    return open_;
  }
  long Size() override {
    Note();
    return static_cast<long>(size_);
  }
  bool Append(const char* bytes, std::size_t length) override {
    Note();
    HoldWhileGated();
    std::lock_guard<std::mutex> guard(mutex_);
    if (!open_) return false;
    if (!appends) {  // a full disk: the first `partBytes` of the line go in
      const std::size_t part = std::min(length, partBytes);
      content_.append(bytes, part);
      size_ += part;
      return false;
    }
    lines_.emplace_back(bytes, length);
    content_.append(bytes, length);
    size_ += length;
    return true;
  }
  bool CutBack(long size) override {
    Note();
    std::lock_guard<std::mutex> guard(mutex_);
    if (size < 0 || static_cast<std::size_t>(size) > content_.size()) return false;
    content_.resize(static_cast<std::size_t>(size));
    size_ = static_cast<std::size_t>(size);
    return true;
  }
  void Close() override {
    Note();
    open_ = false;
  }
  bool ReplaceOlder(const char*, const char*) override {
    Note();
    if (!replaces) return false;
    size_ = 0;
    content_.clear();
    return true;
  }

  // The next Append waits in the file until Release.
  void Gate() {
    std::lock_guard<std::mutex> guard(mutex_);
    gated_ = true;
  }
  // Waits until an Append waits at the gate.
  void WaitUntilHeld() {
    std::unique_lock<std::mutex> guard(mutex_);
    changed_.wait(guard, [this] { return held_; });
  }
  void Release() {
    std::lock_guard<std::mutex> guard(mutex_);
    gated_ = false;
    changed_.notify_all();
  }

  // The bytes of the file since its last rotation, as the file holds them.
  std::string Content() {
    std::lock_guard<std::mutex> guard(mutex_);
    return content_;
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_;
  }
  std::vector<std::thread::id> Threads() {
    std::lock_guard<std::mutex> guard(mutex_);
    return threads_;
  }

  bool opens = true, appends = true, replaces = true;
  std::size_t partBytes = 0;  // of a failing append

 private:
  void Note() {
    std::lock_guard<std::mutex> guard(mutex_);
    threads_.push_back(std::this_thread::get_id());
  }
  void HoldWhileGated() {
    std::unique_lock<std::mutex> guard(mutex_);
    held_ = gated_;
    changed_.notify_all();
    changed_.wait(guard, [this] { return !gated_; });
    held_ = false;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool gated_ = false, held_ = false, open_ = false;
  std::size_t size_ = 0;
  std::vector<std::string> lines_;
  std::string content_;
  std::vector<std::thread::id> threads_;
};
