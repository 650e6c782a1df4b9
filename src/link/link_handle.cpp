// The link handle: held state, the per-step pins of the poll thread, and the
// one close of a released device.
#include "link/link_handle.h"

#include <chrono>

bool LinkHandle::Open(const char* name) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (held_ || !WaitForPendingClose(lock)) return false;
  // Nobody else touches the device now: not held, no user, no close running.
  device_ = &home_;
  held_ = device_->Open(name);
  return held_;
}

bool LinkHandle::Adopt(SerialDevice& channel) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (held_ || !WaitForPendingClose(lock) || !channel.IsOpen()) return false;
  device_ = &channel;
  held_ = true;
  return true;
}

bool LinkHandle::IsHeld() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return held_;
}

void LinkHandle::Release() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!held_) return;
  held_ = false;
  if (users_ > 0) {
    // The step in progress ends soon; its Use closes the device.
    closePending_ = true;
    device_->AbortPending();
    return;
  }
  CloseUnlocked(lock);
}

bool LinkHandle::WaitForPendingClose(std::unique_lock<std::mutex>& lock) {
  return closed_.wait_for(lock, std::chrono::milliseconds(kCloseWaitMs),
                          [this] { return !closePending_ && !closing_; });
}

void LinkHandle::CloseUnlocked(std::unique_lock<std::mutex>& lock) {
  closing_ = true;
  lock.unlock();
  device_->Close();
  lock.lock();
  device_ = &home_;
  closing_ = false;
  closed_.notify_all();
}

LinkHandle::Use::Use(LinkHandle& link) : link_(link), pinned_(false) {
  std::lock_guard<std::mutex> guard(link_.mutex_);
  if (link_.held_) {
    ++link_.users_;
    pinned_ = true;
  }
}

LinkHandle::Use::~Use() {
  if (!pinned_) return;
  std::unique_lock<std::mutex> lock(link_.mutex_);
  --link_.users_;
  if (link_.users_ == 0 && link_.closePending_) {
    link_.closePending_ = false;
    link_.CloseUnlocked(lock);
  }
}
