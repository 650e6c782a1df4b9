// LinkHandle: the serial device that carries the link, held or not held.
// Both threads may release it at about the same time; it is closed exactly
// once. The poll thread pins it for each step of input or output (Use), so a
// release during a read aborts the read and the last user closes the device.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "link/serial_device.h"

class LinkHandle {
 public:
  // How long Open waits for a close that an aborted step still has to finish.
  static constexpr std::uint32_t kCloseWaitMs = 500;

  explicit LinkHandle(SerialDevice& device) : home_(device), device_(&device) {}

  // Interface thread: opens `name` and holds it. Waits at most kCloseWaitMs
  // for a close that an aborted read still has to finish. False when the
  // device cannot be opened, when a link is held already, or when that close
  // has not finished in time.
  bool Open(const char* name);
  // Interface thread: holds `channel`, a device opened elsewhere (a modem
  // call's data channel), instead of the link's own device until it is
  // released; the release closes it. The same refusals as Open, and a
  // channel that is not open.
  bool Adopt(SerialDevice& channel);
  // The device, for the settings that follow a successful Open or Adopt.
  SerialDevice& Device() { return *device_; }
  bool IsHeld() const;
  // Marks the link not held at once and closes it once: now when nobody uses
  // it, else when the current Use ends. Releasing what is not held does nothing.
  void Release();

  // The poll thread's pin on the device for one step of input or output.
  // It pins nothing while the link is not held (the step is then skipped,
  // and a read counts as failed). Never keep one across a pause or a call
  // that waits for the interface thread.
  class Use {
   public:
    explicit Use(LinkHandle& link);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    explicit operator bool() const { return pinned_; }
    SerialDevice* operator->() { return link_.device_; }

   private:
    LinkHandle& link_;
    bool pinned_;
  };

 private:
  // With mutex_ held by `lock`: waits until no close is pending or running.
  bool WaitForPendingClose(std::unique_lock<std::mutex>& lock);
  // Closes the device outside the lock, then wakes a waiting Open.
  void CloseUnlocked(std::unique_lock<std::mutex>& lock);

  SerialDevice& home_;    // the link's own device, which Open opens
  SerialDevice* device_;  // the held one; changes only while not held and unused
  mutable std::mutex mutex_;  // held for a few steps only, never across input or output
  std::condition_variable closed_;
  bool held_ = false;
  int users_ = 0;
  bool closePending_ = false;  // released while in use: the last Use closes
  bool closing_ = false;       // a close is running outside the lock
};
