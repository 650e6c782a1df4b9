#include "connection/modem_link.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "connection/device_list.h"
#include "connection/direct_link.h"
#include "connection/hayes_results.h"
#include "connection/lifecycle.h"
#include "screen/control_indices.h"
#include "screen/control_table.h"
#include "screen/texts.h"

namespace {

constexpr char kUnusedConstant[] = "LINEERR Unused constant, ERROR!!";

// Entry i names the result 0x80000000 + i.
constexpr const char* kErrorNames[] = {
    "LINEERR No Error",
    "LINEERR_ALLOCATED",
    "LINEERR_BADDEVICEID",
    "LINEERR_BEARERMODEUNAVAIL",
    kUnusedConstant,
    "LINEERR_CALLUNAVAIL",
    "LINEERR_COMPLETIONOVERRUN",
    "LINEERR_CONFERENCEFULL",
    "LINEERR_DIALBILLING",
    "LINEERR_DIALDIALTONE",
    "LINEERR_DIALPROMPT",
    "LINEERR_DIALQUIET",
    "LINEERR_INCOMPATIBLEAPIVERSION",
    "LINEERR_INCOMPATIBLEEXTVERSION",
    "LINEERR_INIFILECORRUPT",
    "LINEERR_INUSE",
    "LINEERR_INVALADDRESS",
    "LINEERR_INVALADDRESSID",
    "LINEERR_INVALADDRESSMODE",
    "LINEERR_INVALADDRESSSTATE",
    "LINEERR_INVALAPPHANDLE",
    "LINEERR_INVALAPPNAME",
    "LINEERR_INVALBEARERMODE",
    "LINEERR_INVALCALLCOMPLMODE",
    "LINEERR_INVALCALLHANDLE",
    "LINEERR_INVALCALLPARAMS",
    "LINEERR_INVALCALLPRIVILEGE",
    "LINEERR_INVALCALLSELECT",
    "LINEERR_INVALCALLSTATE",
    "LINEERR_INVALCALLSTATELIST",
    "LINEERR_INVALCARD",
    "LINEERR_INVALCOMPLETIONID",
    "LINEERR_INVALCONFCALLHANDLE",
    "LINEERR_INVALCONSULTCALLHANDLE",
    "LINEERR_INVALCOUNTRYCODE",
    "LINEERR_INVALDEVICECLASS",
    "LINEERR_INVALDEVICEHANDLE",
    "LINEERR_INVALDIALPARAMS",
    "LINEERR_INVALDIGITLIST",
    "LINEERR_INVALDIGITMODE",
    "LINEERR_INVALDIGITS",
    "LINEERR_INVALEXTVERSION",
    "LINEERR_INVALGROUPID",
    "LINEERR_INVALLINEHANDLE",
    "LINEERR_INVALLINESTATE",
    "LINEERR_INVALLOCATION",
    "LINEERR_INVALMEDIALIST",
    "LINEERR_INVALMEDIAMODE",
    "LINEERR_INVALMESSAGEID",
    kUnusedConstant,
    "LINEERR_INVALPARAM",
    "LINEERR_INVALPARKID",
    "LINEERR_INVALPARKMODE",
    "LINEERR_INVALPOINTER",
    "LINEERR_INVALPRIVSELECT",
    "LINEERR_INVALRATE",
    "LINEERR_INVALREQUESTMODE",
    "LINEERR_INVALTERMINALID",
    "LINEERR_INVALTERMINALMODE",
    "LINEERR_INVALTIMEOUT",
    "LINEERR_INVALTONE",
    "LINEERR_INVALTONELIST",
    "LINEERR_INVALTONEMODE",
    "LINEERR_INVALTRANSFERMODE",
    "LINEERR_LINEMAPPERFAILED",
    "LINEERR_NOCONFERENCE",
    "LINEERR_NODEVICE",
    "LINEERR_NODRIVER",
    "LINEERR_NOMEM",
    "LINEERR_NOREQUEST",
    "LINEERR_NOTOWNER",
    "LINEERR_NOTREGISTERED",
    "LINEERR_OPERATIONFAILED",
    "LINEERR_OPERATIONUNAVAIL",
    "LINEERR_RATEUNAVAIL",
    "LINEERR_RESOURCEUNAVAIL",
    "LINEERR_REQUESTOVERRUN",
    "LINEERR_STRUCTURETOOSMALL",
    "LINEERR_TARGETNOTFOUND",
    "LINEERR_TARGETSELF",
    "LINEERR_UNINITIALIZED",
    "LINEERR_USERUSERINFOTOOBIG",
    "LINEERR_REINIT",
    "LINEERR_ADDRESSBLOCKED",
    "LINEERR_BILLINGREJECTED",
    "LINEERR_INVALFEATURE",
    "LINEERR_NOMULTIPLEINSTANCE",
};
constexpr std::uint32_t kErrorNameCount = sizeof kErrorNames / sizeof kErrorNames[0];
static_assert(kErrorNameCount == 87, "the error-name table has 87 entries");

using texts::kDevCapsFailed;
using texts::kLineInitializeFailed;
using texts::kLineOpenFailed;
using texts::kNegotiateFailed;
using texts::kProviderListFailed;

bool Failed(std::uint32_t result) {
  return result != 0;
}

bool Fail(TelephonyFailure* failure, const char* prefix, std::uint32_t code) {
  if (failure != nullptr) *failure = TelephonyFailure{prefix, code};
  return false;
}

// Fetches a record, grows it once to the size asked for and fetches again.
// A record that cannot grow that far fails with LINEERR_NOMEM.
template <typename Fetch>
std::uint32_t FetchGrowing(TelephonyRecord& record, Fetch fetch) {
  std::uint32_t result = fetch(record.Bytes());
  if (Failed(result)) return result;
  const std::uint32_t needed = record.Word(tapi::kNeededSizeOffset);
  if (needed <= record.Word(tapi::kTotalSizeOffset)) return 0;
  if (needed > TelephonyRecord::kMaxRecordSize || !record.Allocate(needed)) return tapi::kErrNoMem;
  return fetch(record.Bytes());
}

// The line name of the capabilities, within the record, else "NoName".
void LineName(TelephonyRecord& caps, char* name, std::size_t capacity) {
  const std::uint32_t size = caps.Word(tapi::kCapsLineNameSize);
  const std::uint32_t offset = caps.Word(tapi::kCapsLineNameOffset);
  const bool ascii = caps.Word(tapi::kCapsStringFormat) == tapi::kStringFormatAscii;
  const bool inside = offset < caps.Size() && size <= caps.Size() - offset;
  std::size_t length = 0;
  if (size != 0 && offset != 0 && ascii && inside) {
    // The name ends at its first zero byte, at the latest at the field's last byte.
    const std::uint8_t* text = caps.Bytes() + offset;
    while (length + 1 < size && length + 1 < capacity && text[length] != 0) {
      name[length] = static_cast<char>(text[length]);
      ++length;
    }
  }
  name[length] = '\0';
  if (length == 0) std::snprintf(name, capacity, "%s", texts::kNoName);
}

// AddLineDevice. False with the failed step (the caller ends the program).
bool AddLineDevice(ModemLink& modem, Controls& controls, std::uint32_t device,
                   TelephonyFailure* failure) {
  Telephony& api = modem.api;
  std::uint32_t result = api.NegotiateApiVersion(modem.appHandle, device, tapi::kVersion13,
                                                 tapi::kHighestVersion, &modem.negotiatedVersion);
  if (Failed(result)) return Fail(failure, kNegotiateFailed, result);
  // Again for 1.4 exactly, whose capabilities carry the line features.
  result = api.NegotiateApiVersion(modem.appHandle, device, tapi::kVersion14, tapi::kVersion14,
                                   &modem.negotiatedVersion);
  if (result == tapi::kErrIncompatibleApiVersion) return true;
  if (Failed(result)) return Fail(failure, kNegotiateFailed, result);

  result = FetchGrowing(modem.capabilities, [&](std::uint8_t* record) {
    return api.GetDevCaps(modem.appHandle, device, modem.negotiatedVersion, record);
  });
  if (Failed(result)) return Fail(failure, kDevCapsFailed, result);

  TelephonyRecord& caps = modem.capabilities;
  const bool usable = (caps.Word(tapi::kCapsBearerModes) & tapi::kBearerModeVoice) != 0 &&
                      (caps.Word(tapi::kCapsMediaModes) & tapi::kMediaModeDataModem) != 0 &&
                      (caps.Word(tapi::kCapsLineFeatures) & tapi::kLineFeatureMakeCall) != 0;
  if (!usable || modem.listedModems >= kMaxModems) return true;
  // Cut to what a device-list entry and the number field carry.
  char name[kDeviceEntryCapacity];
  LineName(caps, name, sizeof name);
  controls.AddListEntry(ctl::kDeviceList, name);
  modem.lineDeviceIds[modem.listedModems++] = device;
  return true;
}

void ForgetRequests(ModemLink& modem) {
  for (std::uint32_t& request : modem.pendingRequests) request = 0;
  modem.makeCallRequest = 0;
}

void RememberRequest(ModemLink& modem, std::uint32_t request) {
  if (request == 0 || (request & tapi::kErrorBase) != 0) return;
  for (std::uint32_t& slot : modem.pendingRequests) {
    if (slot == 0) {
      slot = request;
      return;
    }
  }
  // Full: the oldest gives way.
  for (int i = 1; i < ModemLink::kPendingCapacity; ++i) {
    modem.pendingRequests[i - 1] = modem.pendingRequests[i];
  }
  modem.pendingRequests[ModemLink::kPendingCapacity - 1] = request;
}

// True when `request` was pending on the open line; it is no longer.
bool TakeRequest(ModemLink& modem, std::uint32_t request) {
  if (request == 0) return false;
  for (std::uint32_t& slot : modem.pendingRequests) {
    if (slot == request) {
      slot = 0;
      return true;
    }
  }
  return false;
}

void CloseLine(ModemLink& modem) {
  if (!modem.lineHeld) return;
  modem.lineHeld = false;
  ForgetRequests(modem);
  modem.api.Close(modem.line);
}

void DialNumber(ConnectionContext& context) {
  ModemLink& modem = context.modem;
  char number[kPhoneNumberLength + 1];
  context.controls.GetText(ctl::kNumberField, number, sizeof number);
  // The field lets nothing else in; a number that holds more is never dialled.
  if (!IsDialString(number)) return;
  char dialString[sizeof number + 1];
  std::snprintf(dialString, sizeof dialString, "P%s", number);
  modem.call = 0;
  const std::uint32_t request = modem.api.MakeCall(modem.line, &modem.call, dialString, CallParams{});
  // The immediate result is not examined: the outcome comes as line events.
  if (request != 0 && (request & tapi::kErrorBase) == 0) {
    modem.callHeld = true;
    modem.makeCallRequest = request;
    RememberRequest(modem, request);
  }
}

// The modem, number and rate of the call now connected, before its channel
// is adopted: the link's observer names the call by them.
void KeepCallFacts(ConnectionContext& context, const CallInfo* info) {
  ModemLink& modem = context.modem;
  Controls& controls = context.controls;
  modem.callModem[0] = '\0';
  const int position = controls.SelectedListPosition(ctl::kDeviceList);
  if (position >= 0) {
    controls.GetListEntryText(ctl::kDeviceList, position, modem.callModem, sizeof modem.callModem);
  }
  controls.GetText(ctl::kNumberField, modem.callNumber, sizeof modem.callNumber);
  modem.callRate = info != nullptr ? info->rate : 0;
}

void SetUpDataChannel(ConnectionContext& context) {
  ModemLink& modem = context.modem;
  Controls& controls = context.controls;
  context.link.Release();
  SerialDevice* channel = nullptr;
  bool got = false;
  for (int attempt = 0; attempt < kDataChannelTries && !got; ++attempt) {
    channel = nullptr;
    got = !Failed(modem.api.GetDataChannel(modem.call, &channel)) && channel != nullptr;
  }
  CallInfo info;
  const bool rateKnown =
      got && !Failed(modem.api.GetCallInfo(modem.call, &info)) && info.appNameSize != 0;
  KeepCallFacts(context, rateKnown ? &info : nullptr);
  // A channel that never came reaches the line log like one the link
  // refused: "open modem data channel: missing".
  const DeviceOutcome adopted =
      got ? context.link.Adopt(*channel)
          : context.link.Report(kModemChannelName, DeviceOutcome::Missing);
  const bool held = adopted == DeviceOutcome::Ok;
  if (got && !held) channel->Close();
  if (!held) {
    // Given up: as a channel whose time-outs are refused, without its text.
    ReleaseLink(context);
    DisconnectedReset(context);
    return;
  }

  char status[sizeof texts::kModemConnectedFormat + 16];
  std::snprintf(status, sizeof status, "%s", texts::kModemConnected);
  if (rateKnown) {
    std::snprintf(status, sizeof status, texts::kModemConnectedFormat, static_cast<int>(info.rate));
  }
  controls.SetStatusText(status);
  if (SetLinkTimeouts(context.link) == DeviceOutcome::Ok) {
    // The parameters button stays hidden on a modem link.
    ConnectedSetup(context);
    return;
  }
  ReleaseLink(context);
  DisconnectedReset(context);
}

// True when the event is of the call this program holds.
bool OfHeldCall(ConnectionContext& context, const LineEvent& event) {
  std::lock_guard<std::mutex> guard(context.shared.releaseGuard);
  return context.modem.callHeld && event.device == context.modem.call;
}

void CallStateChanged(ConnectionContext& context, const LineEvent& event) {
  ModemLink& modem = context.modem;
  Controls& controls = context.controls;
  if (!OfHeldCall(context, event)) return;
  switch (event.param1) {
    case tapi::kCallDialing: {
      char number[kPhoneNumberLength + 1];
      controls.GetText(ctl::kNumberField, number, sizeof number);
      char status[sizeof texts::kDialling + sizeof number];
      std::snprintf(status, sizeof status, "%s%s", texts::kDialling, number);
      controls.SetStatusText(status);
      return;
    }
    case tapi::kCallBusy:
      controls.SetStatusText(texts::kBusy);
      return;
    case tapi::kCallConnected:
      SetUpDataChannel(context);
      return;
    case tapi::kCallDisconnected:
      if (event.param2 == tapi::kDisconnectNormal) {
        controls.SetStatusText(texts::kDisconnected);
      } else if (event.param2 == tapi::kDisconnectBusy) {
        controls.SetStatusText(context.signals.connect.IsSet() ? texts::kConnectionBroken
                                                               : texts::kBusySignal);
      }
      // The call, its line and its channel stay held until the next release.
      DisconnectedReset(context);
      return;
    case tapi::kCallIdle: {
      {
        std::lock_guard<std::mutex> guard(context.shared.releaseGuard);
        if (!modem.callHeld || event.device != modem.call) return;  // released meanwhile
        modem.callHeld = false;
        modem.api.DeallocateCall(event.device);
        CloseLine(modem);
      }
      controls.SetStatusText(texts::kCallEnded);
      return;
    }
    default:
      return;
  }
}

// The modem layer's own notices. The hang-up's is shown whatever the call's
// state: by then the program has given the call up already.
void LayerNoticed(ConnectionContext& context, const LineEvent& event) {
  ModemLink& modem = context.modem;
  Controls& controls = context.controls;
  switch (event.param1) {
    case kNoticeNoAnswer:
      if (OfHeldCall(context, event)) controls.SetStatusText(texts::kNoAnswer);
      return;
    case kNoticeCommandRefused: {
      char command[64] = {};
      bool lineHeld = false;
      {
        std::lock_guard<std::mutex> guard(context.shared.releaseGuard);
        lineHeld = modem.lineHeld;
      }
      if (!lineHeld || modem.api.RefusedCommand(command, sizeof command) == 0) return;
      char status[sizeof texts::kModemCommandRefusedFormat + sizeof command];
      std::snprintf(status, sizeof status, texts::kModemCommandRefusedFormat, command);
      controls.SetStatusText(status);
      return;
    }
    case kNoticeHangUpUnconfirmed:
      controls.SetStatusText(texts::kDisconnected);
      return;
    default:
      return;
  }
}

}  // namespace

bool TelephonyRecord::Allocate(std::uint32_t size) {
  if (size < tapi::kCapsFixedSize) size = tapi::kCapsFixedSize;
  // Zero-filled; null when there is no memory for it.
  std::unique_ptr<std::uint8_t[], FreeBytes> bytes(static_cast<std::uint8_t*>(std::calloc(size, 1)));
  if (!bytes) return false;
  bytes_ = std::move(bytes);
  size_ = size;
  tapi::SetRecordWord(bytes_.get(), tapi::kTotalSizeOffset, size);
  return true;
}

void TelephonyRecord::Free() {
  bytes_.reset();
  size_ = 0;
}

void TapiErrorName(std::uint32_t code, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return;
  const std::uint32_t index = code & ~tapi::kErrorBase;
  if ((code & tapi::kErrorBase) != 0 || code == 0) {
    if (index < kErrorNameCount) {
      std::snprintf(buffer, capacity, "%s", kErrorNames[index]);
      return;
    }
  }
  std::snprintf(buffer, capacity, "Unknown TAPI line error code: 0x%" PRIx32, code);
}

void TapiErrorText(const TelephonyFailure& failure, char* buffer, std::size_t capacity) {
  char name[64];
  TapiErrorName(failure.code, name, sizeof name);
  std::snprintf(buffer, capacity, "%s%s", failure.prefix != nullptr ? failure.prefix : "", name);
}

bool StartTelephony(ModemLink& modem, Controls& controls, LineEventSink& sink,
                    TelephonyFailure* failure) {
  std::uint32_t result =
      modem.api.Initialize(sink, texts::kApplicationName, &modem.appHandle, &modem.deviceCount);
  if (Failed(result)) return Fail(failure, kLineInitializeFailed, result);
  modem.initialised = true;
  if (!modem.capabilities.Allocate(TelephonyRecord::kStartSize) ||
      !modem.providers.Allocate(TelephonyRecord::kStartSize)) {
    return Fail(failure, kProviderListFailed, tapi::kErrNoMem);
  }
  result = FetchGrowing(modem.providers, [&](std::uint8_t* record) {
    return modem.api.GetProviderList(tapi::kVersion14, record);
  });
  if (Failed(result)) return Fail(failure, kProviderListFailed, result);
  for (std::uint32_t device = 0; device < modem.deviceCount; ++device) {
    if (!AddLineDevice(modem, controls, device, failure)) return false;
  }
  return true;
}

bool OpenModemLine(ConnectionContext& context, int position, TelephonyFailure* failure) {
  ModemLink& modem = context.modem;
  const int index = position - 2;
  if (index < 0 || index >= modem.listedModems) return true;
  const std::uint32_t result =
      modem.api.Open(modem.appHandle, modem.lineDeviceIds[index], tapi::kVersion14, &modem.line);
  if (Failed(result)) return Fail(failure, kLineOpenFailed, result);
  modem.lineHeld = true;
  ForgetRequests(modem);
  DialNumber(context);
  return true;
}

void ModemLineEvent(ConnectionContext& context, const LineEvent& event) {
  ModemLink& modem = context.modem;
  if (event.message == tapi::kLineReply) {
    const bool succeeded = event.param2 == 0;
    {
      std::lock_guard<std::mutex> guard(context.shared.releaseGuard);
      if (!TakeRequest(modem, event.param1)) return;
      if (event.param1 == modem.makeCallRequest) {
        modem.makeCallRequest = 0;
        if (!succeeded) modem.callHeld = false;  // no call was placed
      }
    }
    context.controls.SetStatusText(succeeded ? texts::kLineReady : texts::kLineUnavailable);
    return;
  }
  if (event.message == tapi::kLineCallState) CallStateChanged(context, event);
  if (event.message == kLineLayerNotice) LayerNoticed(context, event);
}

void DropCallAndCloseLine(ModemLink& modem) {
  if (modem.callHeld) {
    modem.callHeld = false;
    RememberRequest(modem, modem.api.Drop(modem.call));
  }
  CloseLine(modem);
}

void ShutdownTelephony(ModemLink& modem) {
  if (!modem.initialised) return;
  DropCallAndCloseLine(modem);
  modem.api.Shutdown(modem.appHandle);
  modem.initialised = false;
  modem.capabilities.Free();
  modem.providers.Free();
}
