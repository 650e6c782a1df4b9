/*
 * Places modem calls over TAPI and turns its callback messages into call events. Start initialises
 * TAPI, fills the modem list with the devices that pass AddLineDevice's tests, and must succeed
 * before Dial. Dial opens the line and sends an asynchronous make-call request, whose course then
 * arrives through LineCallback in OnReply and OnCallState. Those two read and change the shared
 * line and call state under the mutex and deliver the event after letting it go. The call id ties
 * events and HangUp to the current call, with 0 for no call.
 */
#include "win32/tapi_dialler_win32.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "screen/texts.h"
#include "win32/tapi_error_names_win32.h"
#include "win32/wide_text.h"

static_assert(sizeof(LINEDEVCAPS) == 292, "LINEDEVCAPS of version 1.4");
// The field starts at byte 108, so the record ends at 112, the size Dial announces as
// kCallParamsSize.
static_assert(offsetof(LINECALLPARAMS, dwDevSpecificOffset) + 4 == 112,
              "LINECALLPARAMS of version 1.x ends after dwDevSpecificOffset");

namespace {

// The high word is the major version and the low word the minor, so 0x00010003 is 1.3.
constexpr DWORD kVersion13 = 0x00010003;
constexpr DWORD kVersion14 = 0x00010004;
constexpr DWORD kHighestVersion = 0x0FFF0FFF;
constexpr DWORD kVarStringSize = 1048;
constexpr DWORD kCallInfoSize = 1024;
constexpr DWORD kCallParamsSize = 112;  // the version 1.x record
constexpr DWORD kCallRate = 9600;
// Cast to LONG because the line functions return signed results, and the comparisons must be
// between like types.
constexpr LONG kNoMemory = static_cast<LONG>(LINEERR_NOMEM);
constexpr LONG kIncompatibleVersion = static_cast<LONG>(LINEERR_INCOMPATIBLEAPIVERSION);

// The receiver of the line callback, which gets no context of its own; one
// telephony is initialised per program.
TapiDialler* callbackOwner = nullptr;

void CALLBACK LineCallback(DWORD device, DWORD message, DWORD_PTR /*instance*/, DWORD_PTR param1,
                           DWORD_PTR param2, DWORD_PTR /*param3*/) {
  // Stop clears the owner, so a message that comes later is dropped here.
  if (callbackOwner != nullptr) callbackOwner->OnLineMessage(device, message, param1, param2);
}

// Fits functions whose success is exactly 0. A make-call returns a positive request id on success,
// so Dial tests that result itself.
bool Failed(LONG result) {
  return result != 0;
}

// Returns false in every case, so a caller can fill in the failure and leave with one return
// statement.
bool Fail(DiallerFailure* failure, const char* prefix, LONG result) {
  char name[80];
  TapiErrorName(static_cast<std::uint32_t>(result), name, sizeof name);
  failure->title = texts::kTapiErrorTitle;
  std::snprintf(failure->text, sizeof failure->text, "%s%s", prefix, name);
  return false;
}

// Fetches a record, grows it once to the size asked for and fetches again.
// A record that cannot grow that far fails with LINEERR_NOMEM.
template <typename Fetch>
LONG FetchGrowing(TapiRecord& record, Fetch fetch) {
  LONG result = fetch(record.Bytes());
  if (Failed(result)) return result;
  // Provider lists and capabilities both begin with total, needed and used size, so the
  // LINEDEVCAPS offsets serve for either record.
  const DWORD needed = record.Word(offsetof(LINEDEVCAPS, dwNeededSize));
  if (needed <= record.Word(offsetof(LINEDEVCAPS, dwTotalSize))) return 0;
  // With 4096 bytes at hand, a need of 6000 allocates 6000, while 70000 is over the 65536 limit
  // and fails. Allocate replaces the buffer with a zeroed one, so the record must be fetched
  // again, through a fresh Bytes() pointer.
  if (needed > TapiRecord::kMaxSize || !record.Allocate(needed)) return kNoMemory;
  return fetch(record.Bytes());
}

// The line name of capabilities read in UTF-16, turned in place into code
// page 1251 like the program's other texts (it takes at most half its
// bytes), and the record marked as such.
void LineNameToCp1251(LINEDEVCAPS* caps) {
  if (caps->dwStringFormat != STRINGFORMAT_UNICODE) return;
  const DWORD offset = caps->dwLineNameOffset;
  const DWORD size = caps->dwLineNameSize;
  // The used size is capped at the total size, so the range check below cannot reach past the
  // buffer.
  const DWORD used = caps->dwUsedSize < caps->dwTotalSize ? caps->dwUsedSize : caps->dwTotalSize;
  auto* bytes = reinterpret_cast<std::uint8_t*>(caps);
  // Testing offset <= used first keeps the unsigned subtraction from wrapping. With 400 bytes used
  // and offset 300, a size of 100 passes and 102 does not.
  if (size != 0 && offset >= sizeof(LINEDEVCAPS) && offset <= used && size <= used - offset) {
    // The size is in bytes, so it is halved to count characters, and an odd last byte is left out.
    std::wstring name(size / sizeof(wchar_t), L'\0');
    if (!name.empty()) std::memcpy(&name[0], bytes + offset, name.size() * sizeof(wchar_t));
    const std::string narrow = Cp1251FromWide(name);
    std::memcpy(bytes + offset, narrow.data(), narrow.size());
    caps->dwLineNameSize = static_cast<DWORD>(narrow.size());
  }
  // LineName takes a name only from a record with this mark.
  caps->dwStringFormat = STRINGFORMAT_ASCII;
}

// The line name of the capabilities, within the record, else "NoName".
void LineName(TapiRecord& caps, char* name, std::size_t capacity) {
  const DWORD size = caps.Word(offsetof(LINEDEVCAPS, dwLineNameSize));
  const DWORD offset = caps.Word(offsetof(LINEDEVCAPS, dwLineNameOffset));
  const bool ascii = caps.Word(offsetof(LINEDEVCAPS, dwStringFormat)) == STRINGFORMAT_ASCII;
  const bool inside = offset < caps.Size() && size <= caps.Size() - offset;
  std::size_t length = 0;
  if (size != 0 && offset != 0 && ascii && inside) {
    // The name ends at its first zero byte, at the latest at the field's last byte.
    const std::uint8_t* text = caps.Bytes() + offset;
    // Both limits leave room for the closing zero: a 6-byte field holding "Modem" and its zero
    // yields 5 characters.
    while (length + 1 < size && length + 1 < capacity && text[length] != 0) {
      name[length] = static_cast<char>(text[length]);
      ++length;
    }
  }
  name[length] = '\0';
  // A missing name, another string format and a range outside the record all end here with length
  // 0.
  if (length == 0) std::snprintf(name, capacity, "%s", texts::kNoName);
}

// The mode comes as the second parameter of a LINECALLSTATE_DISCONNECTED message.
CallDropCause CauseOfDisconnect(DWORD mode) {
  switch (mode) {
    case LINEDISCONNECTMODE_NORMAL:
      return CallDropCause::FarEndHungUp;
    case LINEDISCONNECTMODE_BUSY:
      return CallDropCause::Busy;
    case LINEDISCONNECTMODE_NOANSWER:
      return CallDropCause::NoAnswer;
    case LINEDISCONNECTMODE_NODIALTONE:
      return CallDropCause::NoDialTone;
    case LINEDISCONNECTMODE_UNAVAIL:
      return CallDropCause::Unavailable;
    default:
      return CallDropCause::Other;
  }
}

}  // namespace

const TapiLineFunctions& SystemTapiFunctions() {
  // The initialisers are matched to the fields of TapiLineFunctions by position, so both orders
  // must change together. The table is static because the dialler keeps a reference to it.
  static const TapiLineFunctions functions{&::lineInitialize,
                                           &::lineGetProviderList,
                                           &::lineNegotiateAPIVersion,
                                           &::lineGetDevCapsW,
                                           &::lineOpen,
                                           &::lineMakeCallW,
                                           &::lineGetID,
                                           &::lineGetCallInfo,
                                           &::lineDrop,
                                           &::lineDeallocateCall,
                                           &::lineClose,
                                           &::lineShutdown};
  return functions;
}

bool TapiRecord::Allocate(DWORD size) {
  // Room for the whole fixed part of LINEDEVCAPS means its fields can be read by offset even after
  // a small request.
  if (size < sizeof(LINEDEVCAPS)) size = sizeof(LINEDEVCAPS);
  // Zero-filled; null when there is no memory for it.
  std::unique_ptr<std::uint8_t[], FreeBytes> bytes(
      static_cast<std::uint8_t*>(std::calloc(size, 1)));
  // On failure the previous record and its size stay as they were.
  if (!bytes) return false;
  bytes_ = std::move(bytes);
  size_ = size;
  // TAPI reads this first field to learn how much it may write.
  std::memcpy(bytes_.get(), &size, sizeof size);  // dwTotalSize
  return true;
}

void TapiRecord::Free() {
  bytes_.reset();
  size_ = 0;
}

// A read outside the record, or with none allocated, gives 0, so a missing flag field counts as
// having no flags set.
DWORD TapiRecord::Word(DWORD offset) const {
  DWORD value = 0;
  if (bytes_ && offset + sizeof value <= size_)
    std::memcpy(&value, bytes_.get() + offset, sizeof value);
  return value;
}

bool TapiDialler::Start(CallEventSink& sink, ModemList* modems, DiallerFailure* failure) {
  *modems = ModemList{};
  // Set before initialize registers the callback, so that even the first message finds its
  // receiver.
  callbackOwner = this;
  sink_ = &sink;
  DWORD count = 0;  // Wine's stub leaves it as it finds it
  LONG result = api_.initialize(&app_, instance_, &LineCallback, texts::kApplicationName, &count);
  if (Failed(result)) return Fail(failure, texts::kLineInitializeFailed, result);
  // Set before the steps that can still fail, so that Stop shuts TAPI down after a Start that
  // broke off halfway.
  initialised_ = true;
  if (!capabilities_.Allocate(TapiRecord::kStartSize) ||
      !providers_.Allocate(TapiRecord::kStartSize)) {
    return Fail(failure, texts::kProviderListFailed, kNoMemory);
  }
  // A failure here ends start-up; the devices themselves are numbered from count, not taken from
  // this list.
  result = FetchGrowing(providers_, [&](std::uint8_t* record) {
    return api_.getProviderList(kVersion14, reinterpret_cast<LPLINEPROVIDERLIST>(record));
  });
  if (Failed(result)) return Fail(failure, texts::kProviderListFailed, result);
  for (DWORD device = 0; device < count; ++device) {
    // An unsuitable device returns true and is passed over, while a TAPI failure on one device
    // ends the whole start-up.
    if (!AddLineDevice(device, modems, failure)) return false;
  }
  return true;
}

// One line device: listed when it speaks 1.4 and can place a data call.
bool TapiDialler::AddLineDevice(DWORD device, ModemList* modems, DiallerFailure* failure) {
  LINEEXTENSIONID extension;
  std::memset(&extension, 0, sizeof extension);
  LONG result = api_.negotiateApiVersion(app_, device, kVersion13, kHighestVersion,
                                         &negotiatedVersion_, &extension);
  if (Failed(result)) return Fail(failure, texts::kNegotiateFailed, result);
  // Again for 1.4 exactly, whose capabilities carry the line features.
  result = api_.negotiateApiVersion(app_, device, kVersion14, kVersion14, &negotiatedVersion_,
                                    &extension);
  if (result == kIncompatibleVersion) return true;
  if (Failed(result)) return Fail(failure, texts::kNegotiateFailed, result);
  result = FetchGrowing(capabilities_, [&](std::uint8_t* record) {
    auto* caps = reinterpret_cast<LPLINEDEVCAPS>(record);
    const LONG fetched = api_.getDevCaps(app_, device, negotiatedVersion_, 0, caps);
    // The conversion leaves the needed and total sizes alone, so FetchGrowing can still tell from
    // them whether the record was too small.
    if (fetched == 0) LineNameToCp1251(caps);
    return fetched;
  });
  if (Failed(result)) return Fail(failure, texts::kDevCapsFailed, result);
  TapiRecord& caps = capabilities_;
  const bool usable =
      (caps.Word(offsetof(LINEDEVCAPS, dwBearerModes)) & LINEBEARERMODE_VOICE) != 0 &&
      (caps.Word(offsetof(LINEDEVCAPS, dwMediaModes)) & LINEMEDIAMODE_DATAMODEM) != 0 &&
      (caps.Word(offsetof(LINEDEVCAPS, dwLineFeatures)) & LINEFEATURE_MAKECALL) != 0;
  // Once the list is full, further usable devices are passed over without an error.
  if (!usable || modems->count >= kMaxModems) return true;
  LineName(caps, modems->names[modems->count], kModemNameCapacity);
  // The list index and the TAPI device number can differ: if devices 0 and 2 are usable, modem 1
  // is device 2.
  lineDeviceIds_[modems->count++] = device;
  listed_ = modems->count;
  return true;
}

bool TapiDialler::Dial(int modem, const char* number, DialMethod method, std::uint32_t* call,
                       DiallerFailure* failure) {
  *call = 0;
  // An index outside the list makes no call and reports no failure; the caller sees it by *call
  // staying 0.
  if (modem < 0 || modem >= listed_) return true;
  // Held until the request is stored, so that HangUp and the message handlers never meet a
  // half-made call.
  std::lock_guard<std::mutex> guard(mutex_);
  HLINE opened = 0;
  const LONG result = api_.open(app_, lineDeviceIds_[modem], &opened, kVersion14, 0, 0,
                                LINECALLPRIVILEGE_NONE, 0, nullptr);
  if (Failed(result)) return Fail(failure, texts::kLineOpenFailed, result);
  line_ = opened;
  lineHeld_ = true;
  callId_ = nextCallId_++;
  // Id 0 means no call, so after 4294967295 the count goes on at 1.
  if (nextCallId_ == 0) nextCallId_ = 1;
  *call = callId_;

  LINECALLPARAMS params;
  std::memset(&params, 0, sizeof params);
  params.dwTotalSize = kCallParamsSize;
  params.dwBearerMode = LINEBEARERMODE_VOICE;
  params.dwMinRate = kCallRate;
  params.dwMaxRate = kCallRate;
  params.dwMediaMode = LINEMEDIAMODE_DATAMODEM;
  // In TAPI's dialable format the leading letter picks the method; the
  // number is not translated through the location settings.
  const std::string dialString = std::string(method == DialMethod::Pulse ? "P" : "T") + number;
  // tapi32 writes the handle here after makeCall has returned, so it has to be a member and not a
  // local variable.
  placedCall_ = 0;
  call_ = 0;
  const LONG request =
      api_.makeCall(line_, &placedCall_, WideFromCp1251(dialString.c_str()).c_str(), 0, &params);
  // A call refused at once shows nothing; a request's outcome comes as LINE_REPLY.
  if (request > 0) {
    callHeld_ = true;
    makeCallRequest_ = static_cast<DWORD>(request);
  }
  // Even after a refusal the line is open and the id valid; HangUp with that id closes the line.
  return true;
}

void TapiDialler::HangUp(std::uint32_t call) {
  std::lock_guard<std::mutex> guard(mutex_);
  // An id from an earlier call, or one already ended by the idle state, is ignored.
  if (call == 0 || call != callId_) return;
  if (callHeld_) {
    // No call state has come yet, so the handle is taken from where tapi32 puts it.
    if (call_ == 0) call_ = placedCall_;
    api_.drop(call_, nullptr, 0);
  }
  // With this flag and the request cleared, later replies and call states of this call are ignored
  // and bring no event.
  callHeld_ = false;
  makeCallRequest_ = 0;
  if (lineHeld_) api_.close(line_);
  lineHeld_ = false;
  callId_ = 0;
}

void TapiDialler::Stop() {
  if (!initialised_) return;
  // Comes before shutdown because dropping the call and closing the line need TAPI still running.
  // With no call the id is 0 and HangUp returns at once.
  HangUp(callId_);
  api_.shutdown(app_);
  initialised_ = false;
  capabilities_.Free();
  providers_.Free();
  callbackOwner = nullptr;
  sink_ = nullptr;
}

void TapiDialler::OnLineMessage(DWORD device, DWORD message, DWORD_PTR param1, DWORD_PTR param2) {
  // LINE_REPLY carries the request id and its result; LINE_CALLSTATE carries the call handle as
  // device, then the state and its detail.
  if (message == LINE_REPLY) OnReply(static_cast<DWORD>(param1), static_cast<DWORD>(param2));
  if (message == LINE_CALLSTATE) {
    OnCallState(device, static_cast<DWORD>(param1), static_cast<DWORD>(param2));
  }
}

// The make-call request answered: placed, or not placed after all.
void TapiDialler::OnReply(DWORD request, DWORD result) {
  CallEvent event;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // After a hang-up the stored request is 0, so a late answer matches nothing.
    if (request == 0 || request != makeCallRequest_ || !lineHeld_) return;
    makeCallRequest_ = 0;
    event.call = callId_;
    event.kind = result == 0 ? CallEventKind::Placed : CallEventKind::NotPlaced;
    // There is no call to drop any more, but the line stays open until HangUp.
    if (result != 0) callHeld_ = false;
  }
  // Outside the lock, since a sink that calls HangUp from the event would otherwise wait for a
  // mutex its own thread holds.
  Deliver(event);
}

void TapiDialler::OnCallState(DWORD device, DWORD state, DWORD mode) {
  CallEvent event;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Written once, when the handle first shows.
    if (call_ == 0) call_ = placedCall_;
    if (!callHeld_ || device == 0 || static_cast<HCALL>(device) != call_) return;
    // Copied first, because the idle case clears callId_ and the event must still name the call.
    event.call = callId_;
    switch (state) {
      case LINECALLSTATE_DIALING:
        event.kind = CallEventKind::Dialling;
        break;
      case LINECALLSTATE_BUSY:
        event.kind = CallEventKind::Busy;
        break;
      case LINECALLSTATE_CONNECTED:
        event.kind = CallEventKind::Connected;
        break;
      case LINECALLSTATE_DISCONNECTED:
        // The call is still held after this; the idle state or HangUp releases it.
        event.kind = CallEventKind::Dropped;
        event.cause = CauseOfDisconnect(mode);
        break;
      case LINECALLSTATE_IDLE:
        // Over: deallocated, and its line closed.
        event.kind = CallEventKind::Ended;
        api_.deallocateCall(call_);
        callHeld_ = false;
        if (lineHeld_) api_.close(line_);
        lineHeld_ = false;
        callId_ = 0;
        break;
      default:
        return;  // offering, dial tone, ringback, proceeding and the rest
    }
  }
  // Runs after the lock is released, as it takes the mutex itself, and before delivery, so that
  // the event carries the channel.
  if (event.kind == CallEventKind::Connected) TakeDataChannel(&event);
  Deliver(event);
}

// lineGetID of class "comm/datamodem", tried a few times, and the call's rate
// when its information carries the name of the application that made it.
void TapiDialler::TakeDataChannel(CallEvent* event) {
  HCALL call = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // The handle is copied so that the TAPI queries below run without the lock and do not hold up
    // HangUp.
    call = call_;
  }
  for (int attempt = 0; attempt < kDataChannelTries && event->channel == nullptr; ++attempt) {
    // A port still open is not replaced, and the event then goes out without a channel.
    if (dataChannel_.IsOpen()) break;
    alignas(8) std::uint8_t buffer[kVarStringSize];
    std::memset(buffer, 0, sizeof buffer);
    auto* id = reinterpret_cast<LPVARSTRING>(buffer);
    id->dwTotalSize = kVarStringSize;
    if (Failed(api_.getId(0, 0, call, LINECALLSELECT_CALL, id, "comm/datamodem"))) continue;
    // The handle of the open modem port stands first, the device's name after it.
    if (id->dwStringOffset > kVarStringSize - sizeof(HANDLE) || id->dwStringSize < sizeof(HANDLE)) {
      continue;
    }
    HANDLE handle = nullptr;
    // The check above keeps the offset at or below 1048 less the handle's size, 1040 for 8 bytes,
    // so the copy stays in the buffer.
    std::memcpy(&handle, buffer + id->dwStringOffset, sizeof handle);
    if (dataChannel_.Adopt(handle)) event->channel = &dataChannel_;
  }
  // The connected event is still delivered, with neither channel nor rate filled in.
  if (event->channel == nullptr) return;
  alignas(8) std::uint8_t buffer[kCallInfoSize];
  std::memset(buffer, 0, sizeof buffer);
  auto* info = reinterpret_cast<LPLINECALLINFO>(buffer);
  info->dwTotalSize = kCallInfoSize;
  if (!Failed(api_.getCallInfo(call, info)) && info->dwAppNameSize != 0) {
    event->rateKnown = true;
    event->rate = info->dwRate;
  }
}

void TapiDialler::Deliver(const CallEvent& event) {
  if (sink_ != nullptr) sink_->OnCallEvent(event);
}
