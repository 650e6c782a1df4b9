#include "connection/modem_link.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "connection/dial_string.h"
#include "connection/direct_link.h"
#include "connection/lifecycle.h"
#include "screen/control_indices.h"
#include "screen/texts.h"

namespace {

constexpr int kFirstModemPosition = 2;

// The call's own events speak only while the program still holds it.
bool OfLiveCall(ConnectionContext& context, const CallEvent& event) {
  std::lock_guard<std::mutex> guard(context.shared.releaseGuard);
  return context.modem.callLive && event.call != 0 && event.call == context.modem.call;
}

void ShowDialling(ConnectionContext& context) {
  const ModemCallFacts& facts = context.modem.facts;
  char status[sizeof texts::kDialling + sizeof facts.number];
  std::snprintf(status, sizeof status, "%s%s", texts::kDialling, facts.number);
  context.controls.SetStatusText(status);
}

// "Линия в состоянии готовности." or "Линия недоступна.", once per call.
void PlacementReported(ConnectionContext& context, const CallEvent& event) {
  ModemLink& modem = context.modem;
  const bool placed = event.kind == CallEventKind::Placed;
  {
    std::lock_guard<std::mutex> guard(context.shared.releaseGuard);
    if (event.call == 0 || event.call != modem.call || !modem.placementPending) return;
    modem.placementPending = false;
    if (!placed) modem.callLive = false;  // no call was placed; the modem stays held
  }
  context.controls.SetStatusText(placed ? texts::kLineReady : texts::kLineUnavailable);
}

void CommandRefused(ConnectionContext& context, const CallEvent& event) {
  {
    std::lock_guard<std::mutex> guard(context.shared.releaseGuard);
    if (event.call == 0 || event.call != context.modem.call) return;
  }
  if (event.command[0] == '\0') return;
  char status[sizeof texts::kModemCommandRefusedFormat + kRefusedCommandCapacity];
  std::snprintf(status, sizeof status, texts::kModemCommandRefusedFormat, event.command);
  context.controls.SetStatusText(status);
}

void SetUpDataChannel(ConnectionContext& context, const CallEvent& event) {
  ModemLink& modem = context.modem;
  context.link.Release();
  // Known before the channel is adopted: the link's observer names the call by them.
  modem.facts.rateKnown = event.rateKnown;
  modem.facts.rate = event.rate;
  SerialDevice* channel = event.channel;
  // A channel that never came reaches the line log like one the link
  // refused: "open modem data channel: missing".
  const DeviceOutcome adopted =
      channel != nullptr ? context.link.Adopt(*channel)
                         : context.link.Report(kModemChannelName, DeviceOutcome::Missing);
  if (adopted != DeviceOutcome::Ok) {
    if (channel != nullptr) channel->Close();
    // Given up: as a channel whose time-outs are refused, without its text.
    ReleaseLink(context);
    DisconnectedReset(context);
    return;
  }
  char status[sizeof texts::kModemConnectedFormat + 16];
  std::snprintf(status, sizeof status, "%s", texts::kModemConnected);
  if (event.rateKnown) {
    std::snprintf(status, sizeof status, texts::kModemConnectedFormat,
                  static_cast<int>(event.rate));
  }
  context.controls.SetStatusText(status);
  if (SetLinkTimeouts(context.link) == DeviceOutcome::Ok) {
    // The parameters button stays hidden on a modem link.
    ConnectedSetup(context);
    return;
  }
  ReleaseLink(context);
  DisconnectedReset(context);
}

void CallDropped(ConnectionContext& context, CallDropCause cause) {
  Controls& controls = context.controls;
  switch (cause) {
    case CallDropCause::FarEndHungUp:
      controls.SetStatusText(texts::kDisconnected);
      break;
    case CallDropCause::Busy:
      controls.SetStatusText(context.signals.connect.IsSet() ? texts::kConnectionBroken
                                                             : texts::kBusySignal);
      break;
    case CallDropCause::NoAnswer:
    case CallDropCause::NoDialTone:
    case CallDropCause::Unavailable:
    case CallDropCause::Other:
      break;  // the status bar keeps what it says
  }
  // The call and its channel stay held until the next release.
  DisconnectedReset(context);
}

// The call is over. A hang-up nothing confirmed says so, but only for the
// latest attempt: a link opened since keeps its status.
void CallEnded(ConnectionContext& context, const CallEvent& event) {
  ModemLink& modem = context.modem;
  if (!event.hangUpConfirmed && event.call != 0 && event.call == modem.latestCall) {
    context.controls.SetStatusText(texts::kDisconnected);
  }
  {
    std::lock_guard<std::mutex> guard(context.shared.releaseGuard);
    if (!modem.callLive || event.call == 0 || event.call != modem.call)
      return;  // released meanwhile
    modem.call = 0;
    modem.callLive = false;
  }
  context.controls.SetStatusText(texts::kCallEnded);
}

}  // namespace

bool StartModems(ModemLink& modem, Controls& controls, CallEventSink& sink,
                 DiallerFailure* failure) {
  modem.startTried = true;
  ModemList listed;
  DiallerFailure ignored;
  if (!modem.dialler.Start(sink, &listed, failure != nullptr ? failure : &ignored)) return false;
  modem.modems = ModemList{};
  for (int i = 0; i < listed.count && i < kMaxModems; ++i) {
    char* name = modem.modems.names[modem.modems.count++];
    std::snprintf(name, kModemNameCapacity, "%s", listed.names[i]);
    controls.AddListEntry(ctl::kDeviceList, name);
  }
  return true;
}

bool DialModem(ConnectionContext& context, int position, DiallerFailure* failure) {
  ModemLink& modem = context.modem;
  const int index = position - kFirstModemPosition;
  if (index < 0 || index >= modem.modems.count) return true;
  char number[kPhoneNumberLength + 1];
  context.controls.GetText(ctl::kNumberField, number, sizeof number);
  // The field lets nothing else in; a number that holds more is never dialled.
  if (!IsDialString(number)) return true;
  std::uint32_t call = 0;
  DiallerFailure ignored;
  if (!modem.dialler.Dial(index, number, DialMethod::Pulse, &call,
                          failure != nullptr ? failure : &ignored)) {
    return false;
  }
  ModemCallFacts facts;
  std::snprintf(facts.modem, sizeof facts.modem, "%s", modem.modems.names[index]);
  std::snprintf(facts.number, sizeof facts.number, "%s", number);
  std::lock_guard<std::mutex> guard(context.shared.releaseGuard);
  modem.facts = facts;
  modem.call = call;
  modem.callLive = call != 0;
  modem.placementPending = call != 0;
  modem.latestCall = call;
  return true;
}

void ForgetLatestCall(ModemLink& modem) {
  modem.latestCall = 0;
}

void ModemCallEvent(ConnectionContext& context, const CallEvent& event) {
  switch (event.kind) {
    case CallEventKind::Placed:
    case CallEventKind::NotPlaced:
      PlacementReported(context, event);
      return;
    case CallEventKind::CommandRefused:
      CommandRefused(context, event);
      return;
    case CallEventKind::Ended:
      CallEnded(context, event);
      return;
    case CallEventKind::Dialling:
    case CallEventKind::Busy:
    case CallEventKind::NoAnswer:
    case CallEventKind::Connected:
    case CallEventKind::Dropped:
      break;
  }
  if (!OfLiveCall(context, event)) {
    // A channel handed over for a call given up goes back at once.
    if (event.kind == CallEventKind::Connected && event.channel != nullptr) event.channel->Close();
    return;
  }
  switch (event.kind) {
    case CallEventKind::Dialling:
      ShowDialling(context);
      return;
    case CallEventKind::Busy:
      context.controls.SetStatusText(texts::kBusy);
      return;
    case CallEventKind::NoAnswer:
      context.controls.SetStatusText(texts::kNoAnswer);
      return;
    case CallEventKind::Connected:
      SetUpDataChannel(context, event);
      return;
    default:
      CallDropped(context, event.cause);
      return;
  }
}

void ReleaseModemCall(ModemLink& modem) {
  if (modem.call == 0) return;
  const std::uint32_t call = modem.call;
  modem.call = 0;
  modem.callLive = false;
  modem.placementPending = false;
  modem.dialler.HangUp(call);
}

void StopModems(ModemLink& modem) {
  if (!modem.startTried) return;
  ReleaseModemCall(modem);
  modem.dialler.Stop();
  modem.startTried = false;
}
