#include "connection/hayes_modem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Reads return at once with what has arrived.
constexpr LinkTimeouts kCommandTimeouts{0xFFFFFFFFu, 0, 0, 100, 1000};
constexpr char kNoCarrier[] = "NO CARRIER";
constexpr std::size_t kNoCarrierLength = sizeof kNoCarrier - 1;
constexpr char kLineNameFormat[] = "Hayes modem (%s)";
constexpr char kModemValueFormat[] = "Modem%d";
constexpr std::uint32_t kAppNameSize = 4;  // "ORB" and its zero byte
constexpr std::uint32_t kCallUnavail = 0x80000005u;

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsEcho(const char* line) {
  return (line[0] == 'A' || line[0] == 'a') && (line[1] == 'T' || line[1] == 't');
}

// Wrap-safe: `now` is at or past `deadline`.
bool Reached(std::uint32_t now, std::uint32_t deadline) {
  return static_cast<std::int32_t>(now - deadline) >= 0;
}

}  // namespace

std::uint32_t SteadyHayesClock::NowMs() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void SteadyHayesClock::Sleep(std::uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// --- the data channel (poll thread, except Hand, CarrierLost and IsOpen) ---

bool HayesDataChannel::ApplyTimeouts(const LinkTimeouts& timeouts) {
  if (!open_.load()) return false;
  timeouts_ = timeouts;
  return port_.ApplyTimeouts(timeouts);
}

void HayesDataChannel::FlushAndPurge() {
  if (!open_.load()) return;
  if (port_.ApplyTimeouts(kCommandTimeouts)) {
    std::uint8_t waiting[64];
    std::uint32_t got = 0;
    for (int chunk = 0; chunk < 8 && port_.Read(waiting, sizeof waiting, &got) && got > 0; ++chunk) {
      Scan(waiting, got);
    }
    port_.ApplyTimeouts(timeouts_);
  }
  port_.FlushAndPurge();
  CheckCarrier();
}

bool HayesDataChannel::Write(const std::uint8_t* bytes, std::uint32_t count) {
  return open_.load() && port_.Write(bytes, count);
}

bool HayesDataChannel::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) {
  if (got != nullptr) *got = 0;
  if (!open_.load()) return false;
  const bool ok = port_.Read(buffer, count, got);
  if (got != nullptr) Scan(buffer, *got);
  CheckCarrier();
  return ok;
}

void HayesDataChannel::CheckCarrier() {
  const int carrier = port_.CarrierDetect();
  if (carrier == 1) carrierSeen_ = true;
  if (carrier == 0 && carrierSeen_) carrierLost_.store(true);
}

void HayesDataChannel::AbortPending() {
  port_.AbortPending();
}

void HayesDataChannel::Scan(const std::uint8_t* bytes, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c == kNoCarrier[matched_]) {
      if (++matched_ == kNoCarrierLength) {
        carrierLost_.store(true);
        matched_ = 0;
      }
    } else {
      matched_ = c == kNoCarrier[0] ? 1 : 0;
    }
  }
}

// --- the telephony ---

HayesTelephony::HayesTelephony(SerialDevice& port, HayesClock& clock, const HayesTimes& times)
    : port_(port), clock_(clock), times_(times), channel_(port) {}

bool HayesTelephony::AddModem(const char* portName) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (portName == nullptr || portName[0] == '\0' || modemCount_ >= kMaxModems) return false;
  std::snprintf(ports_[modemCount_], kPortNameCapacity, "%s", portName);
  ++modemCount_;
  return true;
}

std::uint32_t HayesTelephony::Initialize(LineEventSink& sink, const char* /*applicationName*/,
                                         std::uint32_t* appHandle, std::uint32_t* deviceCount) {
  std::lock_guard<std::mutex> guard(mutex_);
  sink_ = &sink;
  if (appHandle != nullptr) *appHandle = 1;
  if (deviceCount != nullptr) *deviceCount = static_cast<std::uint32_t>(modemCount_);
  return 0;
}

std::uint32_t HayesTelephony::GetProviderList(std::uint32_t /*apiVersion*/, std::uint8_t* record) {
  if (record == nullptr) return tapi::kErrOperationFailed;
  if (tapi::RecordWord(record, tapi::kTotalSizeOffset) < tapi::kProviderListFixedSize) {
    return tapi::kErrStructureTooSmall;
  }
  tapi::SetRecordWord(record, tapi::kNeededSizeOffset, tapi::kProviderListFixedSize);
  tapi::SetRecordWord(record, tapi::kUsedSizeOffset, tapi::kProviderListFixedSize);
  return 0;
}

std::uint32_t HayesTelephony::NegotiateApiVersion(std::uint32_t /*appHandle*/, std::uint32_t device,
                                                  std::uint32_t lowest, std::uint32_t highest,
                                                  std::uint32_t* version) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (device >= static_cast<std::uint32_t>(modemCount_)) return tapi::kErrBadDeviceId;
  if (lowest > tapi::kVersion14 || highest < tapi::kVersion14) {
    return tapi::kErrIncompatibleApiVersion;
  }
  if (version != nullptr) *version = tapi::kVersion14;
  return 0;
}

std::uint32_t HayesTelephony::GetDevCaps(std::uint32_t /*appHandle*/, std::uint32_t device,
                                         std::uint32_t /*version*/, std::uint8_t* record) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (device >= static_cast<std::uint32_t>(modemCount_)) return tapi::kErrBadDeviceId;
  if (record == nullptr) return tapi::kErrOperationFailed;
  const std::uint32_t total = tapi::RecordWord(record, tapi::kTotalSizeOffset);
  if (total < tapi::kCapsFixedSize) return tapi::kErrStructureTooSmall;
  char name[kPortNameCapacity + sizeof kLineNameFormat];
  std::snprintf(name, sizeof name, kLineNameFormat, ports_[device]);
  const auto nameSize = static_cast<std::uint32_t>(std::strlen(name) + 1);
  const std::uint32_t needed = tapi::kCapsFixedSize + nameSize;
  std::memset(record + 4, 0, tapi::kCapsFixedSize - 4);
  tapi::SetRecordWord(record, tapi::kNeededSizeOffset, needed);
  tapi::SetRecordWord(record, tapi::kUsedSizeOffset, tapi::kCapsFixedSize);
  tapi::SetRecordWord(record, tapi::kCapsStringFormat, tapi::kStringFormatAscii);
  tapi::SetRecordWord(record, tapi::kCapsBearerModes, tapi::kBearerModeVoice);
  tapi::SetRecordWord(record, tapi::kCapsMediaModes, tapi::kMediaModeDataModem);
  tapi::SetRecordWord(record, tapi::kCapsLineFeatures, tapi::kLineFeatureMakeCall);
  if (needed <= total) {
    std::memcpy(record + tapi::kCapsFixedSize, name, nameSize);
    tapi::SetRecordWord(record, tapi::kCapsLineNameSize, nameSize);
    tapi::SetRecordWord(record, tapi::kCapsLineNameOffset, tapi::kCapsFixedSize);
    tapi::SetRecordWord(record, tapi::kUsedSizeOffset, needed);
  }
  return 0;
}

std::uint32_t HayesTelephony::Open(std::uint32_t /*appHandle*/, std::uint32_t device,
                                   std::uint32_t /*version*/, std::uint32_t* line) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (device >= static_cast<std::uint32_t>(modemCount_)) return tapi::kErrBadDeviceId;
  if (lineOpen_) return tapi::kErrResourceUnavail;
  lineOpen_ = true;
  line_ = nextHandle_++;
  lineModem_ = static_cast<int>(device);
  if (line != nullptr) *line = line_;
  return 0;
}

std::uint32_t HayesTelephony::MakeCall(std::uint32_t line, std::uint32_t* call,
                                       const char* dialString, const CallParams& /*params*/) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!lineOpen_ || line != line_) return tapi::kErrInvalLineHandle;
  if ((callActive_ && !callEnding_) || dialWaiting_) return kCallUnavail;
  const char* number = dialString != nullptr ? dialString : "";
  pulse_ = number[0] == 'P' || number[0] == 'p';
  if (pulse_ || number[0] == 'T' || number[0] == 't') ++number;
  std::snprintf(number_, sizeof number_, "%s", number);
  call_ = nextHandle_++;
  if (call != nullptr) *call = call_;
  callActive_ = true;
  callEnding_ = false;
  rate_ = 0;
  makeCallRequest_ = nextRequest_++;
  if (phase_ != Phase::Closed && phase_ != Phase::Idle) {
    dialWaiting_ = true;  // starts when the earlier call has been hung up
  } else {
    StartDial(clock_.NowMs());
  }
  return makeCallRequest_;
}

std::uint32_t HayesTelephony::GetDataChannel(std::uint32_t call, SerialDevice** channel) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (channel == nullptr) return tapi::kErrOperationFailed;
  *channel = nullptr;
  if (!callActive_ || call != call_ || phase_ != Phase::Connected) return tapi::kErrInvalCallHandle;
  if (!channel_.IsOpen()) channel_.Hand();
  *channel = &channel_;
  return 0;
}

std::uint32_t HayesTelephony::GetCallInfo(std::uint32_t call, CallInfo* info) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (info == nullptr || !callActive_ || call != call_) return tapi::kErrInvalCallHandle;
  info->rate = rate_;
  // A CONNECT without a rate leaves the rate unknown.
  info->appNameSize = rate_ != 0 ? kAppNameSize : 0;
  return 0;
}

std::uint32_t HayesTelephony::Drop(std::uint32_t call) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!callActive_ || call != call_ || callEnding_) return tapi::kErrInvalCallHandle;
  const std::uint32_t request = nextRequest_++;
  dropRequest_ = request;
  BeginHangUp(clock_.NowMs());
  return request;
}

std::uint32_t HayesTelephony::DeallocateCall(std::uint32_t call) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (call != call_ && call != endingCall_) return tapi::kErrInvalCallHandle;
  return 0;
}

std::uint32_t HayesTelephony::Close(std::uint32_t line) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!lineOpen_ || line != line_) return tapi::kErrInvalLineHandle;
  lineOpen_ = false;
  // Closing the line ends its call.
  if (callActive_ && !callEnding_) {
    dropRequest_ = 0;
    BeginHangUp(clock_.NowMs());
  }
  ClosePortIfUnused();
  return 0;
}

std::uint32_t HayesTelephony::Shutdown(std::uint32_t /*appHandle*/) {
  if (lineOpen_) Close(line_);
  std::lock_guard<std::mutex> guard(mutex_);
  // The program is ending: the hang-up runs to its end here.
  const std::uint32_t start = clock_.NowMs();
  while (phase_ != Phase::Closed && phase_ != Phase::Idle &&
         !Reached(clock_.NowMs(), start + times_.shutdownLimit)) {
    clock_.Sleep(20);
    Advance(clock_.NowMs());
  }
  dialWaiting_ = false;
  callActive_ = false;
  channel_.Close();
  port_.Close();
  phase_ = Phase::Closed;
  eventCount_ = 0;
  sink_ = nullptr;
  return 0;
}

void HayesTelephony::Poll() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    Advance(clock_.NowMs());
  }
  // One event at a time, without the lock: the receiver may call back in.
  for (;;) {
    LineEvent event;
    LineEventSink* sink = nullptr;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (eventCount_ == 0 || sink_ == nullptr) return;
      event = events_[eventHead_];
      eventHead_ = (eventHead_ + 1) % kEventCapacity;
      --eventCount_;
      sink = sink_;
    }
    sink->OnLineEvent(event);
  }
}

void HayesTelephony::Advance(std::uint32_t now) {
  switch (phase_) {
    case Phase::Closed:
    case Phase::Idle:
      break;
    case Phase::Connected:
      if (channel_.CarrierLost()) {
        phase_ = Phase::CarrierLost;
        Post(call_, tapi::kLineCallState, tapi::kCallDisconnected, tapi::kDisconnectNormal);
      }
      break;
    case Phase::CarrierLost:
      break;  // the port may still be the link's until the call is dropped
    case Phase::WaitChannel:
      if (!channel_.IsOpen() || Expired(now)) {
        channel_.Close();
        port_.ApplyTimeouts(kCommandTimeouts);
        port_.FlushAndPurge();
        Enter(Phase::GuardBefore, now, times_.escapeGuard);
      }
      break;
    case Phase::GuardBefore:
      if (Expired(now)) {
        Send("+++");
        Enter(Phase::Escaping, now, times_.escapeGuard + times_.escapeAnswer);
      }
      break;
    default:
      ReadLines(now);
      if (Expired(now)) OnResult(nullptr, now);
      break;
  }
  if (dialWaiting_ && (phase_ == Phase::Idle || phase_ == Phase::Closed)) {
    dialWaiting_ = false;
    StartDial(now);
  }
}

void HayesTelephony::ReadLines(std::uint32_t now) {
  std::uint8_t bytes[64];
  std::uint32_t got = 0;
  for (int chunk = 0; chunk < 4 && port_.Read(bytes, sizeof bytes, &got) && got > 0; ++chunk) {
    for (std::uint32_t i = 0; i < got; ++i) {
      const char c = static_cast<char>(bytes[i]);
      if (c != '\r' && c != '\n') {
        if (lineLength_ + 1 < kLineCapacity) {
          lineBuffer_[lineLength_++] = c;
        } else {
          lineOverflow_ = true;
        }
        continue;
      }
      lineBuffer_[lineLength_] = '\0';
      const bool usable = lineLength_ > 0 && !lineOverflow_ && !IsEcho(lineBuffer_);
      lineLength_ = 0;
      lineOverflow_ = false;
      if (usable) OnResult(lineBuffer_, now);
    }
  }
}

// A result line of the modem, or nullptr when the phase's time ran out.
void HayesTelephony::OnResult(const char* line, std::uint32_t now) {
  const bool ok = line != nullptr && std::strcmp(line, "OK") == 0;
  switch (phase_) {
    case Phase::Checking:
      if (ok) {
        Post(0, tapi::kLineReply, makeCallRequest_, 0);
        Post(call_, tapi::kLineCallState, tapi::kCallDialing, 0);
        char command[sizeof number_ + 8];
        std::snprintf(command, sizeof command, "ATD%s%s\r", pulse_ ? "P" : "T", number_);
        Send(command);
        Enter(Phase::Dialling, now, times_.dialAnswer);
      } else if (line == nullptr || std::strcmp(line, "ERROR") == 0) {
        // No modem answering on the port: the request fails, no call is placed.
        Post(0, tapi::kLineReply, makeCallRequest_, tapi::kErrOperationFailed);
        callActive_ = false;
        phase_ = Phase::Idle;
        ClosePortIfUnused();
      }
      break;
    case Phase::Dialling:
      if (line == nullptr) {
        Send("\r");  // a key press ends the dialling
        EndCallSetUp(tapi::kDisconnectNoAnswer);
      } else if (StartsWith(line, "CONNECT")) {
        rate_ = static_cast<std::uint32_t>(std::strtoul(line + 7, nullptr, 10));
        phase_ = Phase::Connected;
        Post(call_, tapi::kLineCallState, tapi::kCallConnected, 0);
      } else if (std::strcmp(line, "BUSY") == 0) {
        // Shown for a moment as busy, then reported ended with the busy mode.
        Post(call_, tapi::kLineCallState, tapi::kCallBusy, 0);
        Enter(Phase::BusyTone, now, times_.busyTone);
      } else if (std::strcmp(line, "NO DIALTONE") == 0 || std::strcmp(line, "NO DIAL TONE") == 0) {
        EndCallSetUp(tapi::kDisconnectNoDialTone);
      } else if (std::strcmp(line, kNoCarrier) == 0 || std::strcmp(line, "NO ANSWER") == 0) {
        EndCallSetUp(tapi::kDisconnectNoAnswer);
      } else if (std::strcmp(line, "ERROR") == 0) {
        EndCallSetUp(tapi::kDisconnectUnavail);
      }
      break;
    case Phase::BusyTone:
      if (line == nullptr) EndCallSetUp(tapi::kDisconnectBusy);
      break;
    case Phase::Escaping:
      if (ok || line == nullptr) SendHangUp(now);
      break;
    case Phase::AbortingDial:
      SendHangUp(now);
      break;
    case Phase::HangingUp:
      if (ok || line == nullptr || std::strcmp(line, "ERROR") == 0 ||
          std::strcmp(line, kNoCarrier) == 0) {
        FinishHangUp();
      }
      break;
    default:
      break;
  }
}

bool HayesTelephony::Expired(std::uint32_t now) const {
  return Reached(now, deadline_);
}

void HayesTelephony::StartDial(std::uint32_t now) {
  if (!OpenPort()) {
    Post(0, tapi::kLineReply, makeCallRequest_, tapi::kErrResourceUnavail);
    callActive_ = false;
    return;
  }
  port_.FlushAndPurge();
  lineLength_ = 0;
  lineOverflow_ = false;
  Send("AT\r");
  Enter(Phase::Checking, now, times_.commandAnswer);
}

void HayesTelephony::BeginHangUp(std::uint32_t now) {
  callEnding_ = true;
  if (dialWaiting_) {
    // Placed while an earlier hang-up runs, so never started: it ends at once.
    dialWaiting_ = false;
    callActive_ = false;
    if (dropRequest_ != 0) Post(0, tapi::kLineReply, dropRequest_, 0);
    dropRequest_ = 0;
    Post(call_, tapi::kLineCallState, tapi::kCallIdle, 0);
    return;
  }
  endingCall_ = call_;
  endingDropRequest_ = dropRequest_;
  dropRequest_ = 0;
  switch (phase_) {
    case Phase::Connected:
      Enter(Phase::WaitChannel, now, times_.channelRelease);
      break;
    case Phase::Dialling:
      Send("\r");
      Enter(Phase::AbortingDial, now, times_.commandAnswer);
      break;
    default:  // checking the modem, or the call already disconnected
      SendHangUp(now);
      break;
  }
}

void HayesTelephony::SendHangUp(std::uint32_t now) {
  if (phase_ == Phase::CarrierLost) {
    channel_.Close();
    port_.ApplyTimeouts(kCommandTimeouts);
    port_.FlushAndPurge();
  }
  Send("ATH\r");
  Enter(Phase::HangingUp, now, times_.commandAnswer);
}

void HayesTelephony::FinishHangUp() {
  phase_ = Phase::Idle;
  if (endingDropRequest_ != 0) Post(0, tapi::kLineReply, endingDropRequest_, 0);
  endingDropRequest_ = 0;
  Post(endingCall_, tapi::kLineCallState, tapi::kCallIdle, 0);
  if (!dialWaiting_) callActive_ = false;
  ClosePortIfUnused();
}

void HayesTelephony::EndCallSetUp(std::uint32_t disconnectMode) {
  phase_ = Phase::Idle;
  Post(call_, tapi::kLineCallState, tapi::kCallDisconnected, disconnectMode);
}

bool HayesTelephony::OpenPort() {
  if (phase_ != Phase::Closed && portModem_ == lineModem_) return true;
  if (phase_ != Phase::Closed) port_.Close();
  phase_ = Phase::Closed;
  portModem_ = -1;
  if (lineModem_ < 0 || !port_.Open(ports_[lineModem_])) return false;
  if (!port_.ApplyLineSettings() || !port_.ApplyTimeouts(kCommandTimeouts)) {
    port_.Close();
    return false;
  }
  portModem_ = lineModem_;
  phase_ = Phase::Idle;
  return true;
}

void HayesTelephony::ClosePortIfUnused() {
  if (lineOpen_ || phase_ != Phase::Idle || dialWaiting_) return;
  port_.Close();
  portModem_ = -1;
  phase_ = Phase::Closed;
}

bool HayesTelephony::Send(const char* text) {
  return port_.Write(reinterpret_cast<const std::uint8_t*>(text),
                     static_cast<std::uint32_t>(std::strlen(text)));
}

void HayesTelephony::Post(std::uint32_t device, std::uint32_t message, std::uint32_t p1,
                          std::uint32_t p2) {
  if (eventCount_ == kEventCapacity) return;  // never more than a few are waiting
  events_[(eventHead_ + eventCount_) % kEventCapacity] = LineEvent{device, message, p1, p2, 0};
  ++eventCount_;
}

void HayesTelephony::Enter(Phase phase, std::uint32_t now, std::uint32_t timeout) {
  phase_ = phase;
  deadline_ = now + timeout;
}

void LoadHayesModems(SettingsStore& settings, HayesTelephony& telephony) {
  if (!settings.OpenKey()) return;
  for (int k = 0; k < kMaxModems; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, kModemValueFormat, k);
    std::uint8_t bytes[HayesTelephony::kPortNameCapacity] = {};
    std::size_t delivered = 0;
    if (!settings.ReadValue(name, bytes, sizeof bytes - 1, &delivered)) continue;
    if (delivered >= sizeof bytes) delivered = sizeof bytes - 1;
    bytes[delivered] = 0;
    telephony.AddModem(reinterpret_cast<const char*>(bytes));
  }
  settings.CloseKey();
}
