// LinkHandle: the serial device that carries the link, held or not held.
// Both threads may release it at about the same time; it is closed exactly
// once. The poll thread pins it for each step of input or output (Use), so a
// release during a read aborts the read and the last user closes the device.
#pragma once
#include <atomic>
#include <mutex>

#include "link/serial_device.h"

class LinkHandle {
 public:
  explicit LinkHandle(SerialDevice& device) : device_(device) {}

  // Interface thread: opens `name` and holds it. Waits at most a short,
  // bounded time for a close that an aborted read still has to finish.
  bool Open(const char* name);
  // The device, for the settings that follow a successful Open.
  SerialDevice& Device() { return device_; }
  bool IsHeld() const;
  // Marks the link not held at once and closes it once: now when nobody uses
  // it, else when the current Use ends. Releasing what is not held does nothing.
  void Release();

  // The poll thread's pin on the device for one step of input or output.
  class Use {
   public:
    explicit Use(LinkHandle& link);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    explicit operator bool() const { return pinned_; }
    SerialDevice* operator->() { return &link_.device_; }

   private:
    LinkHandle& link_;
    bool pinned_;
  };

 private:
  SerialDevice& device_;
  mutable std::mutex mutex_;  // held for a few steps only, never across input or output
  bool held_ = false;
  int users_ = 0;
  bool closePending_ = false;
};
