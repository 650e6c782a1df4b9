// A whole terminal over fakes: the controls model, an in-memory store, a
// serial device whose steps can be made to fail, a scripted telephony, a tone
// that records, atomic signals and a real request queue. The controls report entry-field
// changes to the terminal, as the platform does.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "app/terminal.h"
#include "link/hand_on_reply.h"
#include "link/link_handle.h"
#include "connection/dialler.h"
#include "fakes/fake_controls.h"
#include "fakes/memory_settings.h"
#include "fakes/recording_tone.h"
#include "fakes/scripted_dialler.h"
#include "fakes/std_seams.h"
#include "link/request_queue.h"
#include "link/serial_device.h"

// A serial device for opening: each step succeeds unless told otherwise; a
// device already open refuses a second open, as an exclusive port does.
class StepSerial final : public SerialDevice {
 public:
  DeviceOutcome Open(const char* name) override {
    ++opens;
    if (open_) return DeviceOutcome::Busy;
    if (!openSucceeds) return openRefusal;
    openedName = name;
    open_ = true;
    return DeviceOutcome::Ok;
  }
  DeviceOutcome ApplyLineSettings() override {
    return open_ && lineSettingsSucceed ? DeviceOutcome::Ok : DeviceOutcome::SettingsRefused;
  }
  DeviceOutcome ApplyTimeouts(const LinkTimeouts& timeouts) override {
    appliedTimeouts = timeouts;
    ++timeoutCalls;
    return open_ && timeoutsSucceed ? DeviceOutcome::Ok : DeviceOutcome::TimeoutsRefused;
  }
  void FlushAndPurge() override {}
  bool Write(const std::uint8_t*, std::uint32_t) override { return true; }
  bool Read(std::uint8_t*, std::uint32_t, std::uint32_t* got) override {
    *got = 0;
    return false;
  }
  void AbortPending() override {}
  void Close() override {
    ++closes;
    open_ = false;
  }
  bool IsOpen() const override { return open_; }

  bool openSucceeds = true;
  DeviceOutcome openRefusal = DeviceOutcome::Missing;  // what a failing open gives
  bool lineSettingsSucceed = true;
  bool timeoutsSucceed = true;
  std::string openedName;
  LinkTimeouts appliedTimeouts{0, 0, 0, 0, 0};
  int timeoutCalls = 0;
  std::atomic<int> opens{0};
  std::atomic<int> closes{0};

 private:
  std::atomic<bool> open_{false};
};

// A reply handed on without its request: its bytes decoded by the link and
// handed to `events` as the poll thread hands them on, as a reply of the link
// and the session of now that confirms the changes pending now.
inline void HandReply(PollEvents& events, const LinkHandle& link, RequestKind kind,
                      const std::uint8_t* reply, std::uint32_t length) {
  HandOnReply(events, kind, reply, length, {link.Generation(), kNoSession, kNoChange});
}

struct TerminalRig {
  TerminalRig() {
    controls.SetFieldUpdateHandler([this](int control) { terminal.OnFieldUpdate(control); });
  }

  // The creation steps of the main window that concern the terminal.
  void StartUp() {
    terminal.ResetPanelsAtStart();
    terminal.LoadSettingsAtStart();
    telephonyStarted = terminal.StartTelephony(&telephonyFailure);
  }

  // A reply's bytes to the terminal, as HandReply above.
  void HandReply(RequestKind kind, const std::uint8_t* reply, std::uint32_t length) {
    ::HandReply(terminal, link, kind, reply, length);
  }

  // The kinds waiting in the main ring, in the order they would be served
  // (the queue is emptied).
  std::vector<RequestKind> TakeQueuedKinds() {
    std::vector<RequestKind> kinds;
    for (;;) {
      TakenRequest taken{};
      bool any;
      {
        QueueLockGuard guard(queueLock);
        any = TakeNextRequest(queue, taken);
      }
      if (!any) break;
      kinds.push_back(taken.request.kind);
      CompleteRequest(queue, taken);
    }
    return kinds;
  }

  FakeControls controls;
  MemorySettings settings;
  ScriptedDialler dialler;
  bool telephonyStarted = false;
  DiallerFailure telephonyFailure;
  TestSignals signals;
  StdQueueLock queueLock;
  RequestQueue queue{queueLock};
  StepSerial serial;
  StepSerial modemChannel;  // a connected call's data channel
  LinkHandle link{serial};
  RecordingTone tone;
  Terminal terminal{
      TerminalSeams{controls, settings, dialler, signals.shared, queue, link, tone}};
};
