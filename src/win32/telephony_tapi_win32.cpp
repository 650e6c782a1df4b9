// TAPI 1.4 through tapi32. The records the modem connection reads keep the
// 1.4 layout that the constants of the seam describe; the checks below hold
// them to the system's header.
#define TAPI_CURRENT_VERSION 0x00010004
#include <windows.h>
#include <tapi.h>

#include <cstddef>
#include <cstring>

#include <string>

#include "win32/telephony_tapi_win32.h"
#include "win32/wide_text.h"

// The capabilities travel as plain bytes that are read at these offsets, so a mismatch must stop
// the build rather than yield a wrong field.
static_assert(offsetof(LINEDEVCAPS, dwLineNameSize) == tapi::kCapsLineNameSize, "LINEDEVCAPS");
static_assert(offsetof(LINEDEVCAPS, dwLineNameOffset) == tapi::kCapsLineNameOffset, "LINEDEVCAPS");
static_assert(offsetof(LINEDEVCAPS, dwStringFormat) == tapi::kCapsStringFormat, "LINEDEVCAPS");
static_assert(offsetof(LINEDEVCAPS, dwBearerModes) == tapi::kCapsBearerModes, "LINEDEVCAPS");
static_assert(offsetof(LINEDEVCAPS, dwMediaModes) == tapi::kCapsMediaModes, "LINEDEVCAPS");
static_assert(offsetof(LINEDEVCAPS, dwLineFeatures) == tapi::kCapsLineFeatures, "LINEDEVCAPS");
static_assert(offsetof(LINEDEVCAPS, dwNeededSize) == tapi::kNeededSizeOffset, "LINEDEVCAPS");
static_assert(sizeof(LINEDEVCAPS) == tapi::kCapsFixedSize, "LINEDEVCAPS of version 1.4");
static_assert(sizeof(LINEPROVIDERLIST) == tapi::kProviderListFixedSize, "LINEPROVIDERLIST");
// The four bytes at offset 108 end the record at 112, the size MakeCall reports in dwTotalSize.
static_assert(offsetof(LINECALLPARAMS, dwDevSpecificOffset) + 4 == 112,
              "LINECALLPARAMS of version 1.x ends after dwDevSpecificOffset");
// Compared as unsigned 32-bit values, the form in which Result hands errors on.
static_assert(static_cast<std::uint32_t>(LINEERR_INCOMPATIBLEAPIVERSION) ==
                  tapi::kErrIncompatibleApiVersion &&
                  static_cast<std::uint32_t>(LINEERR_OPERATIONFAILED) == tapi::kErrOperationFailed &&
                  static_cast<std::uint32_t>(LINEERR_RESOURCEUNAVAIL) == tapi::kErrResourceUnavail &&
                  static_cast<std::uint32_t>(LINEERR_NOMEM) == tapi::kErrNoMem,
              "error codes");
static_assert(LINE_REPLY == tapi::kLineReply && LINE_CALLSTATE == tapi::kLineCallState, "messages");
static_assert(LINECALLSTATE_DIALING == tapi::kCallDialing && LINECALLSTATE_BUSY == tapi::kCallBusy &&
                  LINECALLSTATE_CONNECTED == tapi::kCallConnected &&
                  LINECALLSTATE_DISCONNECTED == tapi::kCallDisconnected &&
                  LINECALLSTATE_IDLE == tapi::kCallIdle,
              "call states");
static_assert(LINEDISCONNECTMODE_NORMAL == tapi::kDisconnectNormal &&
                  LINEDISCONNECTMODE_BUSY == tapi::kDisconnectBusy,
              "disconnect modes");
static_assert(LINEBEARERMODE_VOICE == tapi::kBearerModeVoice &&
                  LINEMEDIAMODE_DATAMODEM == tapi::kMediaModeDataModem &&
                  LINEFEATURE_MAKECALL == tapi::kLineFeatureMakeCall &&
                  STRINGFORMAT_ASCII == tapi::kStringFormatAscii,
              "capabilities");

namespace {

// Leaves 1024 bytes for the data after VARSTRING's fixed part of six DWORDs.
constexpr DWORD kVarStringSize = 1048;
constexpr DWORD kCallInfoSize = 1024;
constexpr DWORD kCallParamsSize = 112;  // the version 1.x record

// The line name of capabilities read in UTF-16, turned in place into code
// page 1251 like the program's other texts (it takes at most half its
// bytes), and the record marked as such: the line name is the one text of
// it that the modem connection reads.
void LineNameToCp1251(LINEDEVCAPS* caps) {
  if (caps->dwStringFormat != STRINGFORMAT_UNICODE) return;
  const DWORD offset = caps->dwLineNameOffset;
  const DWORD size = caps->dwLineNameSize;
  // The smaller of the two sizes bounds the text, so a record that claims more than its buffer
  // holds cannot lead the copy past the end.
  const DWORD used = caps->dwUsedSize < caps->dwTotalSize ? caps->dwUsedSize : caps->dwTotalSize;
  auto* bytes = reinterpret_cast<std::uint8_t*>(caps);
  // The name must lie behind the fixed part and within the used bytes. The order of the tests
  // matters: `used - offset` is unsigned and would wrap if offset were larger. With 340 bytes used
  // and an offset of 300, sizes up to 40 pass.
  if (size != 0 && offset >= sizeof(LINEDEVCAPS) && offset <= used && size <= used - offset) {
    // The division drops an odd last byte. The text is copied out because its offset need not be
    // aligned for wchar_t.
    std::wstring name(size / sizeof(wchar_t), L'\0');
    if (!name.empty()) std::memcpy(&name[0], bytes + offset, name.size() * sizeof(wchar_t));
    const std::string narrow = Cp1251FromWide(name);
    // Written back at the same offset, so only the size changes: a name of 20 bytes in UTF-16
    // becomes at most 10.
    std::memcpy(bytes + offset, narrow.data(), narrow.size());
    caps->dwLineNameSize = static_cast<DWORD>(narrow.size());
  }
  caps->dwStringFormat = STRINGFORMAT_ASCII;
}

// The receiver of the line callback, which gets no context of its own; one
// telephony is initialised per program.
LineEventSink* callbackSink = nullptr;
// Where the modem connection waits for the handle of the call being placed;
// tapi32 fills `placedCall` when the request completes.
HCALL placedCall = 0;
// Null before the first MakeCall and again after Close or Shutdown, so that the callback does not
// write through a pointer whose call is over.
std::uint32_t* placedCallOut = nullptr;

// Keeps all 32 bits: a negative TAPI error becomes a large unsigned value, while a positive
// request id stays as it is.
std::uint32_t Result(LONG result) {
  return static_cast<std::uint32_t>(result);
}

// Stores the new call's handle before it forwards the message, so the sink already finds the
// handle when it handles the reply to the request.
void CALLBACK LineCallback(DWORD device, DWORD message, DWORD_PTR /*instance*/, DWORD_PTR param1,
                           DWORD_PTR param2, DWORD_PTR param3) {
  // Written once, when the handle first shows: later the poll thread's
  // release may read it.
  if (placedCallOut != nullptr && placedCall != 0 && *placedCallOut != placedCall) {
    *placedCallOut = placedCall;
  }
  if (callbackSink == nullptr) return;
  callbackSink->OnLineEvent(LineEvent{device, message, static_cast<std::uint32_t>(param1),
                                      static_cast<std::uint32_t>(param2),
                                      static_cast<std::uint32_t>(param3)});
}

}  // namespace

std::uint32_t TapiTelephony::Initialize(LineEventSink& sink, const char* applicationName,
                                        std::uint32_t* appHandle, std::uint32_t* deviceCount) {
  // Set before lineInitialize registers the callback, so that the first message already has a
  // receiver.
  callbackSink = &sink;
  HLINEAPP app = 0;
  DWORD count = 0;  // Wine's stub leaves it as it finds it
  const LONG result = lineInitialize(&app, static_cast<HINSTANCE>(instance_), &LineCallback,
                                     applicationName, &count);
  *appHandle = static_cast<std::uint32_t>(app);
  *deviceCount = static_cast<std::uint32_t>(count);
  return Result(result);
}

// The caller must have set the record's dwTotalSize, here as in GetDevCaps: TAPI reads it to learn
// how much it may write.
std::uint32_t TapiTelephony::GetProviderList(std::uint32_t apiVersion, std::uint8_t* record) {
  return Result(lineGetProviderList(apiVersion, reinterpret_cast<LPLINEPROVIDERLIST>(record)));
}

std::uint32_t TapiTelephony::NegotiateApiVersion(std::uint32_t appHandle, std::uint32_t device,
                                                 std::uint32_t lowest, std::uint32_t highest,
                                                 std::uint32_t* version) {
  DWORD negotiated = 0;
  // TAPI wants a place for the extension id; no extensions are used, so it is discarded.
  LINEEXTENSIONID extension;
  std::memset(&extension, 0, sizeof extension);
  const LONG result =
      lineNegotiateAPIVersion(appHandle, device, lowest, highest, &negotiated, &extension);
  *version = static_cast<std::uint32_t>(negotiated);
  return Result(result);
}

std::uint32_t TapiTelephony::GetDevCaps(std::uint32_t appHandle, std::uint32_t device,
                                        std::uint32_t version, std::uint8_t* record) {
  auto* caps = reinterpret_cast<LPLINEDEVCAPS>(record);
  // The wide form delivers UTF-16 whatever the system's code page is. The name is converted only
  // on success, since a failed call leaves no valid offsets to follow.
  const LONG result = lineGetDevCapsW(appHandle, device, version, 0, caps);
  if (result == 0) LineNameToCp1251(caps);
  return Result(result);
}

std::uint32_t TapiTelephony::Open(std::uint32_t appHandle, std::uint32_t device,
                                  std::uint32_t version, std::uint32_t* line) {
  HLINE opened = 0;
  // Without call privileges the line can only place calls; incoming ones are not offered to the
  // program, and the media modes can stay 0.
  const LONG result = lineOpen(appHandle, device, &opened, version, 0, 0, LINECALLPRIVILEGE_NONE,
                               0, nullptr);
  *line = static_cast<std::uint32_t>(opened);
  return Result(result);
}

// Returns before the call is placed: a positive result is a request id, and the LINE_REPLY message
// with that id brings the outcome. The callback writes through `call` later, so the variable must
// outlive this method, until Close, Shutdown or the next MakeCall.
std::uint32_t TapiTelephony::MakeCall(std::uint32_t line, std::uint32_t* call,
                                      const char* dialString, const CallParams& params) {
  LINECALLPARAMS callParams;
  std::memset(&callParams, 0, sizeof callParams);
  callParams.dwTotalSize = kCallParamsSize;
  callParams.dwBearerMode = params.bearerMode;
  callParams.dwMinRate = params.minRate;
  callParams.dwMaxRate = params.maxRate;
  callParams.dwMediaMode = params.mediaMode;
  // A handle left from the previous call would be taken by the callback for the new one. The
  // target is a global because tapi32 writes to it after this method has returned.
  placedCall = 0;
  placedCallOut = call;
  const std::wstring wideDialString = WideFromCp1251(dialString);
  return Result(lineMakeCallW(line, &placedCall, wideDialString.c_str(), 0, &callParams));
}

// On success `channel` points to a member of this object, so the caller must not delete it; on
// each failure it is null.
std::uint32_t TapiTelephony::GetDataChannel(std::uint32_t call, SerialDevice** channel) {
  *channel = nullptr;
  // Tested before TAPI is asked, because a second port handle would find no free object to hold
  // it.
  if (dataChannel_.IsOpen()) return tapi::kErrResourceUnavail;
  alignas(8) std::uint8_t buffer[kVarStringSize];
  std::memset(buffer, 0, sizeof buffer);
  auto* id = reinterpret_cast<LPVARSTRING>(buffer);
  id->dwTotalSize = kVarStringSize;
  // LINECALLSELECT_CALL picks the device by the call handle alone, so line and address are 0.
  const LONG result = lineGetID(0, 0, call, LINECALLSELECT_CALL, id, "comm/datamodem");
  if (result != 0) return Result(result);
  // The handle of the open modem port stands first, the device's name after it.
  if (id->dwStringOffset > kVarStringSize - sizeof(HANDLE) || id->dwStringSize < sizeof(HANDLE)) {
    return tapi::kErrOperationFailed;
  }
  HANDLE handle = nullptr;
  // Copied by bytes, as the offset need not suit the alignment of a HANDLE.
  std::memcpy(&handle, buffer + id->dwStringOffset, sizeof handle);
  if (!dataChannel_.Adopt(handle)) return tapi::kErrOperationFailed;
  *channel = &dataChannel_;
  return 0;
}

std::uint32_t TapiTelephony::GetCallInfo(std::uint32_t call, CallInfo* info) {
  alignas(8) std::uint8_t buffer[kCallInfoSize];
  std::memset(buffer, 0, sizeof buffer);
  auto* record = reinterpret_cast<LPLINECALLINFO>(buffer);
  record->dwTotalSize = kCallInfoSize;
  const LONG result = lineGetCallInfo(call, record);
  // On failure `info` keeps what the caller had in it. Only the size of the application name is
  // passed on, as its text ends with the local buffer.
  if (result == 0) {
    info->rate = record->dwRate;
    info->appNameSize = record->dwAppNameSize;
  }
  return Result(result);
}

std::uint32_t TapiTelephony::Drop(std::uint32_t call) {
  // Asynchronous like lineMakeCall: a positive result is a request id, not yet the end of the
  // call.
  return Result(lineDrop(call, nullptr, 0));
}

std::uint32_t TapiTelephony::DeallocateCall(std::uint32_t call) {
  return Result(lineDeallocateCall(call));
}

std::uint32_t TapiTelephony::Close(std::uint32_t line) {
  // Cleared before the line closes, so that a message arriving during lineClose no longer writes
  // to the caller's variable.
  placedCallOut = nullptr;
  return Result(lineClose(line));
}

std::uint32_t TapiTelephony::Shutdown(std::uint32_t appHandle) {
  // The sink is kept until lineShutdown returns, so messages delivered during it still reach their
  // receiver.
  const LONG result = lineShutdown(appHandle);
  callbackSink = nullptr;
  placedCallOut = nullptr;
  return Result(result);
}
