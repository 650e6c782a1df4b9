// A whole terminal over fakes: the controls model, an in-memory store, a
// serial device whose steps can be made to fail, a scripted telephony, a tone
// that records, atomic signals and a real request queue. The controls report entry-field
// changes to the terminal, as the platform does.
#pragma once
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/terminal.h"
#include "connection/dialler.h"
#include "fakes/fake_controls.h"
#include "fakes/memory_settings.h"
#include "fakes/recording_tone.h"
#include "fakes/scripted_dialler.h"
#include "fakes/std_seams.h"
#include "link/hand_on_reply.h"
#include "link/link_handle.h"
#include "link/request_catalogue.h"
#include "link/request_queue.h"
#include "link/serial_device.h"
#include "screen/control_indices.h"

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

// The origin of a reply of `kind` over the link of now: the session of now
// and the change of the request of that kind queued last in it (served or
// not), as the poll thread hands it on; no change when none was queued.
inline ReplyOrigin OriginOfNow(const RequestQueue& queue, const LinkHandle& link,
                               RequestKind kind) {
  const std::uint32_t session = queue.session.Current();
  ReplyOrigin origin{link.Generation(), session, kNoChange};
  if (!IsValidRequestKind(static_cast<int>(kind))) return origin;  // no request is of it
  const RingId ring = TraitsOf(kind).ring;
  const int first = ring == RingId::Main ? kRingPositions : 0;
  const int write = ring == RingId::Main ? queue.main.write : queue.deferred.write;
  for (int back = 1; back <= kRingPositions; ++back) {
    const RequestSlot& slot = queue.slots[first + (write - back + kRingPositions) % kRingPositions];
    if (slot.kind != kind || slot.session != session) continue;
    origin.change = slot.change;
    break;
  }
  return origin;
}

// A reply's bytes decoded by the link and handed to `events` as the poll
// thread hands them on, with the origin above.
inline void HandReply(PollEvents& events, const LinkHandle& link, const RequestQueue& queue,
                      RequestKind kind, const std::uint8_t* reply, std::uint32_t length) {
  HandOnReply(events, kind, reply, length, OriginOfNow(queue, link, kind));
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
    ::HandReply(terminal, link, queue, kind, reply, length);
  }

  // Opens the link to the first device and a session at `address` as the
  // operator does, with the controller's answer handed on from a thread of
  // its own as the poll thread's; the session's first reads are taken.
  void OpenSession(const char* address = "01") {
    terminal.Address().Set(address);
    terminal.OnButtonClicked(ctl::kConnectButton);
    controls.SelectListEntry(ctl::kDeviceList, 0);
    terminal.OnDeviceListChanged();
    terminal.OnButtonClicked(ctl::kOkButton);
    if (!signals.remConn.IsSet()) terminal.OnButtonClicked(ctl::kRemoteButton);
    std::thread poll([this] { HandReply(RequestKind::RemoteConnect, nullptr, 0); });
    poll.join();
    TakeQueuedKinds();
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
  Terminal terminal{TerminalSeams{controls, settings, dialler, signals.shared, queue, link, tone}};
};
