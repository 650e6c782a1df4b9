// The link handle: held state and generation, the per-step pins of the poll
// thread, and the one close of a released device.
#include "link/link_handle.h"

#include <chrono>
#include <cstdio>

DeviceOutcome LinkHandle::Open(const char* name) {
  std::uint32_t opened = kNoGeneration;
  // Stands as the answer unless the handle proves free under the lock.
  DeviceOutcome outcome = DeviceOutcome::StillHeld;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!held_ && !closePending_) {
      // Nobody else touches the device now: not held, no user, no close to come.
      device_ = &home_;
      KeepName(name);
      outcome = device_->Open(name);
      held_ = outcome == DeviceOutcome::Ok;
      if (held_) opened = ++generation_;
    }
  }
  if (outcome != DeviceOutcome::Ok) return Report(name, outcome, home_.LastSystemError());
  // Told after the lock's scope has ended, so an observer that asks the handle something does not
  // deadlock on the mutex.
  if (observer_ != nullptr) observer_->LinkOpened(name, opened);
  return outcome;
}

DeviceOutcome LinkHandle::Adopt(SerialDevice& channel) {
  std::uint32_t opened = kNoGeneration;
  DeviceOutcome outcome = DeviceOutcome::StillHeld;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!held_ && !closePending_) {
      // Missing is reported only by a free handle; with a link held or a close to come the answer
      // stays StillHeld, whatever the channel's state.
      outcome = channel.IsOpen() ? DeviceOutcome::Ok : DeviceOutcome::Missing;
    }
    if (outcome == DeviceOutcome::Ok) {
      device_ = &channel;
      KeepName(kModemChannelName);
      held_ = true;
      opened = ++generation_;
    }
  }
  if (outcome != DeviceOutcome::Ok) return Report(kModemChannelName, outcome);
  if (observer_ != nullptr) observer_->LinkOpened(kModemChannelName, opened);
  return outcome;
}

DeviceOutcome LinkHandle::ApplyLineSettings() {
  const DeviceOutcome outcome = device_->ApplyLineSettings();
  return Report(name_, outcome, device_->LastSystemError());
}

DeviceOutcome LinkHandle::ApplyTimeouts(const LinkTimeouts& timeouts) {
  const DeviceOutcome outcome = device_->ApplyTimeouts(timeouts);
  return Report(name_, outcome, device_->LastSystemError());
}

DeviceOutcome LinkHandle::Report(const char* name, DeviceOutcome outcome,
                                 std::uint32_t systemError) {
  if (outcome != DeviceOutcome::Ok && observer_ != nullptr) {
    observer_->LinkRefused(name, outcome, systemError);
  }
  return outcome;
}

void LinkHandle::KeepName(const char* name) {
  // A copy, so the caller's string need not outlive the open; null becomes an empty name.
  std::snprintf(name_, sizeof name_, "%s", name != nullptr ? name : "");
}

void LinkHandle::CloseLocked() {
  device_->Close();
  // An adopted channel is not referred to after its close; the next Open starts from the own
  // device.
  device_ = &home_;
}

bool LinkHandle::IsHeld() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return held_;
}

std::uint32_t LinkHandle::Generation() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return generation_;
}

bool LinkHandle::Serves(std::uint32_t generation) const {
  std::lock_guard<std::mutex> guard(mutex_);
  return held_ && generation_ == generation;
}

void LinkHandle::Release() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Read before the release, whose wait gives up the mutex and could let a newer open raise the
  // number.
  const std::uint32_t generation = generation_;
  const bool released = ReleaseLocked(lock);
  lock.unlock();
  if (released) TellReleased(generation);
}

bool LinkHandle::ReleaseIf(std::uint32_t generation) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (generation_ != generation) return false;
  const bool released = ReleaseLocked(lock);
  lock.unlock();
  // False when the link was already released, so the observer hears of each release once even if
  // both threads ask for it.
  if (released) TellReleased(generation);
  return true;
}

void LinkHandle::TellReleased(std::uint32_t generation) {
  if (observer_ != nullptr) observer_->LinkReleased(generation);
}

bool LinkHandle::ReleaseLocked(std::unique_lock<std::mutex>& lock) {
  if (!held_) return false;
  // Cleared first: from here no new Use can pin the device, and a second release returns above.
  held_ = false;
  if (users_ == 0) {
    CloseLocked();
    return true;
  }
  // The step in progress ends soon; its Use closes the device.
  closePending_ = true;
  device_->AbortPending();
  // Waiting here would be waiting for this thread's own Use to end, which cannot happen before the
  // return.
  if (userThread_ == std::this_thread::get_id()) return true;  // released from inside the step
  // The wait gives up the mutex, which the last Use needs to close the device. If the time runs
  // out, closePending_ stays set and Open and Adopt answer StillHeld until the step ends.
  stepEnded_.wait_for(lock, std::chrono::milliseconds(kAbortedStepWaitMs),
                      [this] { return !closePending_; });
  return true;
}

void LinkHandle::AbortStep(std::uint32_t generation) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!held_ || generation_ != generation || users_ == 0) return;
  if (userThread_ == std::this_thread::get_id()) return;
  // Remembered so that the last Use clears the device's abort, leaving the next step able to run.
  stepAborted_ = true;
  device_->AbortPending();
}

LinkHandle::Use::Use(LinkHandle& link) : link_(link), pinned_(false) {
  std::lock_guard<std::mutex> guard(link_.mutex_);
  Pin(true);
}

LinkHandle::Use::Use(LinkHandle& link, std::uint32_t generation) : link_(link), pinned_(false) {
  std::lock_guard<std::mutex> guard(link_.mutex_);
  // Compared under the same lock that counts the user, so no release can slip in between the check
  // and the pin.
  Pin(link_.generation_ == generation);
}

void LinkHandle::Use::Pin(bool matches) {
  if (!link_.held_ || !matches) return;
  ++link_.users_;
  link_.userThread_ = std::this_thread::get_id();
  pinned_ = true;
}

LinkHandle::Use::~Use() {
  if (!pinned_) return;
  std::lock_guard<std::mutex> guard(link_.mutex_);
  --link_.users_;
  // With two nested pins the end of the inner one leaves a count of 1; only the outer one goes on
  // to close or clear.
  if (link_.users_ > 0) return;
  link_.userThread_ = std::thread::id();
  // A close outranks an abort: when AbortStep and then Release hit the same step, both flags are
  // dropped and the device is closed without ClearAbort. closePending_ must be false before the
  // notify, as the waiting release tests it.
  if (link_.closePending_) {
    link_.closePending_ = false;
    link_.stepAborted_ = false;
    link_.CloseLocked();
    link_.stepEnded_.notify_all();
  } else if (link_.stepAborted_) {
    link_.stepAborted_ = false;
    link_.device_->ClearAbort();
  }
}
