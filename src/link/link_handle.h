// LinkHandle: the serial device that carries the link, held or not held.
// Each open starts a new generation; the poll thread takes the generation
// with each request and pins the device for one step of input or output only
// while that generation is still held, so a step never reaches a link opened
// after its request was taken. Both threads may release at about the same
// time; the device is closed exactly once.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "link/serial_device.h"

// Told of every successful open, every refused step of an open, and every
// release of a held link (the diagnostic line log). Called outside the
// handle's lock, from the thread that opens or releases.
class LinkObserver {
 public:
  virtual ~LinkObserver() = default;
  virtual void LinkOpened(const char* name, std::uint32_t generation) = 0;
  virtual void LinkReleased(std::uint32_t generation) = 0;
  // The open of `name`, or the line settings or time-outs after it, was
  // refused with `outcome` (never Ok); `systemError` is the system's error
  // number of that step, 0 when none is known.
  virtual void LinkRefused(const char* name, DeviceOutcome outcome, std::uint32_t systemError) {
    static_cast<void>(name);
    static_cast<void>(outcome);
    static_cast<void>(systemError);
  }
};

// The name LinkObserver::LinkOpened gives an adopted modem channel.
constexpr char kModemChannelName[] = "modem data channel";

class LinkHandle {
 public:
  // Generation of a handle that was never opened.
  static constexpr std::uint32_t kNoGeneration = 0;
  // How long a release waits for an aborted step to hand the device back.
  // The device ends an aborted read or write at once; the bound only keeps
  // a driver that does not from holding the caller.
  static constexpr std::uint32_t kAbortedStepWaitMs = 200;

  explicit LinkHandle(SerialDevice& device) : home_(device), device_(&device) {}

  // Interface thread: opens `name`, holds it and starts a new generation.
  // Never waits. The device's refusal, or StillHeld when a link is held
  // already or a step aborted by a release has not handed the device back
  // (its close is still to come). Each refusal is told to the observer.
  DeviceOutcome Open(const char* name);
  // Interface thread: holds `channel`, a device opened elsewhere (a modem
  // call's data channel), instead of the link's own device until it is
  // released; the release closes it. A new generation, like Open. The same
  // refusals as Open, and Missing for a channel that is not open.
  DeviceOutcome Adopt(SerialDevice& channel);
  // Interface thread, after a successful Open or Adopt: the held device's
  // line settings and time-outs. A refusal is told to the observer under the
  // name of the open; the link stays held until its release.
  DeviceOutcome ApplyLineSettings();
  DeviceOutcome ApplyTimeouts(const LinkTimeouts& timeouts);
  // Passes `outcome` on, and tells the observer when it is a refusal: for
  // the handle's own steps, and for one outside it (a modem call's data
  // channel that never came).
  DeviceOutcome Report(const char* name, DeviceOutcome outcome, std::uint32_t systemError = 0);
  // Set once, before the first open; null for none.
  void SetObserver(LinkObserver* observer) { observer_ = observer; }
  // The device, for the settings that follow a successful Open or Adopt.
  SerialDevice& Device() { return *device_; }
  bool IsHeld() const;
  // The generation of the latest successful open (held or released since).
  std::uint32_t Generation() const;
  // True while the link of `generation` is held.
  bool Serves(std::uint32_t generation) const;

  // Marks the link not held at once and closes it once. A step in progress
  // on another thread is aborted and the close waits for its end (at most
  // kAbortedStepWaitMs; a step that outlasts it closes the device as it
  // ends). A release from inside the step itself leaves the close to the
  // step's end. Releasing what is not held does nothing.
  void Release();
  // Release, if no newer link has been opened since `generation`: true when
  // `generation` is still the latest (the link is released now or was
  // already), false when a newer link is left alone.
  bool ReleaseIf(std::uint32_t generation);

  // Any thread: ends the step in progress on the link of `generation` (a
  // read waiting for its reply) at once, without releasing the link; the
  // device serves the step after it again. Nothing when no step is under
  // way, or from inside the step itself.
  void AbortStep(std::uint32_t generation);

  // The poll thread's pin on the device for one step of input or output.
  // It pins nothing while the link is not held, or when the held link is of
  // another generation (the step is then skipped, and a read counts as
  // failed). Never keep one across a pause or a call that waits for the
  // interface thread.
  class Use {
   public:
    // Pins the link held now, whatever its generation.
    explicit Use(LinkHandle& link);
    Use(LinkHandle& link, std::uint32_t generation);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    explicit operator bool() const { return pinned_; }
    SerialDevice* operator->() { return link_.device_; }

   private:
    void Pin(bool matches);

    LinkHandle& link_;
    bool pinned_;
  };

 private:
  // With mutex_ held: marks not held and closes now or after the step.
  // True when it released a held link.
  bool ReleaseLocked(std::unique_lock<std::mutex>& lock);
  void TellReleased(std::uint32_t generation);
  // With mutex_ held: keeps the name of the open for a later refusal.
  void KeepName(const char* name);

  // With mutex_ held: closes the held device and goes back to the own one.
  void CloseLocked();

  // Room for a port's name in the observer's refusals; a longer one is cut there.
  static constexpr std::size_t kNameCapacity = 96;

  SerialDevice& home_;    // the link's own device, which Open opens
  SerialDevice* device_;  // the held one; changes only while not held and unused
  LinkObserver* observer_ = nullptr;
  // Held for a few steps only (the close included), never across input or output.
  mutable std::mutex mutex_;
  std::condition_variable stepEnded_;
  bool held_ = false;
  std::uint32_t generation_ = kNoGeneration;
  int users_ = 0;
  std::thread::id userThread_;     // the thread of the step in progress
  bool closePending_ = false;      // released while in use: the last Use closes
  bool stepAborted_ = false;       // aborted while in use: the last Use clears the abort
  char name_[kNameCapacity] = {};  // of the latest open or adoption
};
