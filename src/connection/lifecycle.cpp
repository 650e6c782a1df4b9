#include "connection/lifecycle.h"

#include <cstdio>

#include "connection/direct_link.h"
#include "panels/pending_changes.h"
#include "screen/control_indices.h"
#include "screen/texts.h"

namespace {

constexpr int kFirstModemPosition = 2;

// "Адрес: " and the address text, with " -> N/A" when it did not answer.
void SetAddressLabel(ConnectionContext& context, bool notAvailable) {
  char address[kAddressTextCapacity];
  context.address.Copy(address);
  char label[sizeof texts::kAddressLabel + kAddressTextCapacity +
             sizeof texts::kAddressNotAvailable];
  std::snprintf(label, sizeof label, "%s%s%s", texts::kAddressLabel, address,
                notAvailable ? texts::kAddressNotAvailable : "");
  context.controls.SetText(ctl::kAddressLabel, label);
}

// The controls whose colours tell whether a session is open: the address
// label, the valve labels and the two indicators. Nothing else repaints them
// when a session ends; their texts stay, and the colour rules show "no
// session" at once.
void RepaintSessionColours(Controls& controls) {
  controls.RepaintRange(ctl::kAddressLabel, ctl::kAddressLabel);
  controls.RepaintRange(ctl::kFirstValveLabel, ctl::kLastValveLabel);
  controls.RepaintRange(ctl::kFailureIndicator, ctl::kMainsIndicator);
}

void Enqueue(ConnectionContext& context, RequestKind kind) {
  EnqueueRequest(context.queue, context.sources, kind, 0, 0);
}

}  // namespace

void ConnectedSetup(ConnectionContext& context) {
  Controls& controls = context.controls;
  controls.ShowRange(ctl::kFirstDevicePanel, ctl::kLastDevicePanel, false);
  context.signals.connect.Set();
  controls.SetText(ctl::kConnectButton, texts::kDisconnectButton);
  controls.SetPushed(ctl::kConnectButton, true);
  controls.Enable(ctl::kSelectDeviceButton, true);
  controls.RepaintWindow();
}

// Every step sets an absolute state, so two runs on the two threads at once
// end in the same no-link state; it takes no lock of its own.
void DisconnectedReset(ConnectionContext& context) {
  Controls& controls = context.controls;
  context.signals.connect.Reset();
  context.signals.remConn.Reset();
  // Every reply still on its way now belongs to an ended session.
  AdvanceSession(context.queue);
  context.shared.addressLabel.store(AddressLabelState::AtRest);
  FlushRequests(context.queue);
  controls.SetText(ctl::kConnectButton, texts::kConnectButton);
  controls.EnableRange(ctl::kFirstSetpointField, ctl::kLastModeButton, false);
  controls.EnableRange(ctl::kParametersButton, ctl::kSelectDeviceButton, false);
  // After the commands are disabled, so that no click can open a new one
  // behind it: a new session starts with nothing pending.
  DropPendingChanges(context.signals);

  // The main view complete again, as the parameters panel found it.
  for (int control = ctl::kFirstQaButton; control <= ctl::kLastSetpointButton; ++control) {
    controls.Show(control, true);
  }
  controls.Show(ctl::kFailureIndicator, true);
  controls.Show(ctl::kMainsIndicator, true);
  controls.Show(ctl::kCalculatedSvrl, true);
  controls.Show(ctl::kActualSvrl, true);
  controls.Show(ctl::kParametersButton, false);
  controls.ShowRange(ctl::kFirstStepButton, ctl::kLastModeButton, true);
  controls.ShowRange(ctl::kRemoteButton, ctl::kConnectButton, true);
  controls.ShowRange(ctl::kFirstQaField, ctl::kLastSetpointField, true);

  controls.ShowRange(ctl::kFirstParametersPanel, ctl::kLastControl, false);
  controls.SetPushed(ctl::kRemoteButton, false);
  controls.SetPushed(ctl::kConnectButton, false);
  controls.SetFocus(ctl::kConnectButton);
  for (int k = 0; k < ctl::kValveLabelCount; ++k) {
    char number[4];  // a buffer of its own: this runs on either thread
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(k + 1));
    controls.SetText(ctl::kFirstValveLabel + k, number);
  }
  RepaintSessionColours(controls);
  controls.RepaintWindow();
}

// The link handle releases once by itself; the guard makes the call and the
// line drop once as well when both threads get here together. No control is
// touched while it is held.
void ReleaseLink(ConnectionContext& context) {
  std::lock_guard<std::mutex> guard(context.shared.releaseGuard);
  context.link.Release();
  ReleaseModemCall(context.modem);
}

void ConnectButtonClicked(ConnectionContext& context) {
  Controls& controls = context.controls;
  if (!context.signals.connect.IsSet()) {
    controls.ShowRange(ctl::kFirstDevicePanel, ctl::kLastDevicePanel, true);
    controls.SetStatusText("");
    controls.RepaintWindow();
    return;
  }
  ReleaseLink(context);
  DisconnectedReset(context);
  controls.SetStatusText("");
}

void OkButtonClicked(ConnectionContext& context) {
  Controls& controls = context.controls;
  ReleaseLink(context);
  ForgetLatestCall(context.modem);
  controls.SetStatusText("");
  if (!controls.IsEnabled(ctl::kNumberField)) {
    OpenDirectLink(context);
    return;
  }
  const int position = controls.SelectedListPosition(ctl::kDeviceList);
  // The position, not the entry's text, tells a modem from a serial port.
  if (position < kFirstModemPosition) return;
  DiallerFailure failure;
  if (!DialModem(context, position, &failure)) {
    controls.ShowMessageBox(failure.title, failure.text, MessageBoxKind::Error);
    controls.CloseMainWindow();
  }
}

void CancelButtonClicked(ConnectionContext& context) {
  Controls& controls = context.controls;
  ReleaseLink(context);
  controls.ShowRange(ctl::kFirstDevicePanel, ctl::kLastDevicePanel, false);
  controls.SetStatusText("");
  controls.RepaintWindow();
}

void SelectDeviceButtonClicked(ConnectionContext& context) {
  Controls& controls = context.controls;
  if (!controls.IsVisible(ctl::kFirstAddressPanel)) {
    controls.EnableRange(ctl::kParametersButton, ctl::kRemoteButton, false);
    controls.ShowRange(ctl::kFirstAddressPanel, ctl::kLastAddressPanel, true);
  } else {
    controls.ShowRange(ctl::kFirstAddressPanel, ctl::kLastAddressPanel, false);
    Enqueue(context, RequestKind::RemoteConnect);
  }
  controls.SetStatusText("");
}

void RemoteControlButtonClicked(ConnectionContext& context) {
  if (!context.signals.remConn.IsSet()) {
    Enqueue(context, RequestKind::RemoteConnect);
    return;
  }
  // Ends the session; the link stays open. A reply of the session that is
  // still on its way presents nothing, and its requests still queued are
  // not sent.
  context.shared.addressLabel.store(AddressLabelState::AtRest);
  context.signals.remConn.Reset();
  AdvanceSession(context.queue);
  // A wait for a reply of the ended session ends at once; the link stays.
  context.link.AbortStep(context.link.Generation());
  context.controls.EnableRange(ctl::kFirstSetpointField, ctl::kLastModeButton, false);
  context.controls.Enable(ctl::kParametersButton, false);
  DropPendingChanges(context.signals);
  RepaintSessionColours(context.controls);
}

// One step on the interface thread, where the operator opens and closes the
// link: nothing of it interleaves with a disconnect, and it acts only while
// the link the answer came over is the one open. A closed link never leaves
// a half-open session: no label, no queued reads, no enabled buttons.
std::uint32_t RemoteConnectSucceeded(ConnectionContext& context, std::uint32_t linkGeneration,
                                     std::uint32_t session) {
  std::uint32_t opened = kNoSession;
  auto steps = [&context, linkGeneration, session, &opened] {
    auto onItsLink = [&] {
      return context.link.Serves(linkGeneration) && context.signals.connect.IsSet();
    };
    Controls& controls = context.controls;
    if (!onItsLink()) return;
    // The operator may have ended the session it was asked in meanwhile.
    if (context.queue.session.Current() != session) return;
    context.shared.addressLabel.store(AddressLabelState::Answered);
    SetAddressLabel(context, false);
    controls.SetStatusText("");
    if (!onItsLink()) return;
    // A new session: what an earlier one queued or is still waiting for
    // never acts in this one. A session opened over an open one (a new
    // address) ends that one's commands as its end would: their
    // confirmations can no longer come.
    AdvanceSession(context.queue);
    controls.EnableRange(ctl::kFirstSetpointField, ctl::kLastModeButton, false);
    DropPendingChanges(context.signals);
    Enqueue(context, RequestKind::ReadMeasurements);
    Enqueue(context, RequestKind::ReadRefs);
    Enqueue(context, RequestKind::ReadPowerStatus);
    context.shared.sessionStartRead.store(true);
    Enqueue(context, RequestKind::ReadParameters);
    Enqueue(context, RequestKind::ReadFilterSettings);
    if (!onItsLink()) return;
    context.signals.remConn.Set();
    controls.EnableRange(ctl::kParametersButton, ctl::kRemoteButton, true);
    controls.AttachInput(true);
    controls.SetFocus(ctl::kSelectDeviceButton);
    controls.AttachInput(false);
    controls.SetPushed(ctl::kRemoteButton, true);
    opened = context.queue.session.Current();
  };
  context.controls.RunAsOneStep(steps);
  return opened;
}

void ShowAddressNotAvailable(ConnectionContext& context) {
  context.shared.addressLabel.store(AddressLabelState::NotAvailable);
  SetAddressLabel(context, true);
}

void TearDownLink(ConnectionContext& context) {
  ReleaseLink(context);
  context.controls.AttachInput(true);
  DisconnectedReset(context);
  context.controls.AttachInput(false);
}

// One step on the interface thread: the test that no newer link has been
// opened and the teardown cannot be split by the operator's "Ok".
void TearDownLink(ConnectionContext& context, std::uint32_t linkGeneration) {
  auto steps = [&context, linkGeneration] {
    if (context.link.Generation() != linkGeneration) return;
    TearDownLink(context);
  };
  context.controls.RunAsOneStep(steps);
}
