/*
 * Drives one modem at a time over a serial port with Hayes commands and presents it as a telephony
 * line, where calls are placed and dropped by request and answered later through events. Poll
 * moves a phase machine through set-up, dialling, connection and hang-up; its steps wait for a
 * result line, a carrier change or a deadline. While a call is connected the same port is lent to
 * the link as a data channel, and it is taken back before the next command goes out. One mutex
 * guards the phases and the event queue, another the channel's steps; events are delivered with
 * the first released.
 */
#include "connection/hayes_modem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads return at once with what has arrived.
constexpr LinkTimeouts kCommandTimeouts{0xFFFFFFFFu, 0, 0, 100, 1000};
constexpr char kNoCarrier[] = "NO CARRIER";
constexpr std::size_t kNoCarrierLength = sizeof kNoCarrier - 1;
constexpr char kLineNameFormat[] = "Hayes modem (%s)";
constexpr char kModemValueFormat[] = "Modem%d";
constexpr std::uint32_t kAppNameSize = 4;  // "ORB" and its zero byte
constexpr std::uint32_t kCallUnavail = 0x80000005u;
constexpr std::uint32_t kInvalAddress = 0x80000010u;
// The steps of the hang-up at the end of the program.
constexpr std::uint32_t kShutdownStepMs = 20;

// With echo on, the modem sends each command back before its answer; such a line must not be taken
// for a result.
bool IsEcho(const char* line) {
  return (line[0] == 'A' || line[0] == 'a') && (line[1] == 'T' || line[1] == 't');
}

// Wrap-safe: `now` is at or past `deadline`.
bool Reached(std::uint32_t now, std::uint32_t deadline) {
  // The signed difference survives the counter's wrap: for a deadline of 0x10 set at 0xFFFFFFF0,
  // the time 0xFFFFFFF8 gives -24, not reached, and 0x10 gives 0, reached. It holds for spans
  // below 2^31 ms, about 24 days.
  return static_cast<std::int32_t>(now - deadline) >= 0;
}

}  // namespace

// --- the data channel (poll thread, except Hand, Watch and IsOpen) ---

void HayesDataChannel::Hand() {
  // The traces of the previous call are wiped before open_ is set, since Watch tests open_ without
  // the lock. lastWrite_ starts at the hand-over, so the escape's guard time counts from there
  // even if the link never writes.
  std::lock_guard<std::mutex> guard(step_);
  carrierLost_.store(false);
  carrierSeen_.store(false);
  matched_ = 0;
  exchange_ = false;
  timeouts_ = kCommandTimeouts;  // the port's, until the link sets its own
  lastWrite_.store(clock_.SteadyMs());
  open_.store(true);
}

DeviceOutcome HayesDataChannel::ApplyTimeouts(const LinkTimeouts& timeouts) {
  std::lock_guard<std::mutex> guard(step_);
  if (!open_.load()) return DeviceOutcome::TimeoutsRefused;
  // Kept even if the port refuses them: DrainLocked swaps in the command time-outs and afterwards
  // puts these back.
  timeouts_ = timeouts;
  return port_.ApplyTimeouts(timeouts);
}

// The caller holds step_. Takes at most 8 chunks of 64 bytes, so a line that never falls quiet
// cannot hold the caller; the bytes are searched for NO CARRIER and then dropped. If the port
// refuses the immediate time-outs nothing is read, because a read could then wait.
void HayesDataChannel::DrainLocked() {
  if (port_.ApplyTimeouts(kCommandTimeouts) != DeviceOutcome::Ok) return;
  std::uint8_t waiting[64];
  std::uint32_t got = 0;
  for (int chunk = 0; chunk < 8 && port_.Read(waiting, sizeof waiting, &got) && got > 0; ++chunk) {
    Scan(waiting, got);
  }
  port_.ApplyTimeouts(timeouts_);
}

void HayesDataChannel::FlushAndPurge() {
  std::lock_guard<std::mutex> guard(step_);
  if (!open_.load()) return;
  // A purge ends the exchange: whatever was still to come is no longer wanted. The drain runs
  // before the purge, which would otherwise throw away an unread NO CARRIER.
  exchange_ = false;
  DrainLocked();
  port_.FlushAndPurge();
  CheckCarrier();
}

bool HayesDataChannel::Write(const std::uint8_t* bytes, std::uint32_t count) {
  std::lock_guard<std::mutex> guard(step_);
  if (!open_.load()) return false;
  // From now on the bytes that come are the reply: the watch leaves them.
  exchange_ = true;
  // Taken before the write, so exchangeLimit also covers the time the write itself needs.
  exchangeSince_ = clock_.SteadyMs();
  const bool written = port_.Write(bytes, count);
  lastWrite_.store(clock_.SteadyMs());
  return written;
}

bool HayesDataChannel::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) {
  std::lock_guard<std::mutex> guard(step_);
  if (got != nullptr) *got = 0;
  if (!open_.load()) return false;
  const bool ok = port_.Read(buffer, count, got);
  // One Read closes the exchange, whether it succeeded, failed or came back short; from then on
  // Watch may take and drop the bytes that arrive. The bytes given to the link are scanned too, as
  // the far end may hang up in the middle of a reply.
  exchange_ = false;
  if (got != nullptr) Scan(buffer, *got);
  CheckCarrier();
  return ok;
}

void HayesDataChannel::Watch() {
  if (!open_.load()) return;
  // Tested before the lock is tried, so a lost carrier is noticed even while the link sits in a
  // long read. The lock is only tried, never waited for: Watch runs inside Poll and must not stall
  // it.
  CheckCarrier();
  std::unique_lock<std::mutex> lock(step_, std::try_to_lock);
  if (!lock.owns_lock() || !open_.load()) return;  // a step of the link is under way
  // Between a Write and its Read the waiting bytes belong to the link. Past exchangeLimit the
  // reader is taken to have given up, and the watch drains the line again.
  if (exchange_ && clock_.SteadyMs() - exchangeSince_ < times_.exchangeLimit) return;
  exchange_ = false;
  DrainLocked();
}

void HayesDataChannel::CheckCarrier() {
  // A 0 counts as a loss only after a 1 was seen in this call, so a port whose carrier signal is
  // never on does not end the call at once.
  const int carrier = port_.CarrierDetect();
  if (carrier == 1) carrierSeen_.store(true);
  if (carrier == 0 && carrierSeen_.load()) carrierLost_.store(true);
}

void HayesDataChannel::AbortPending() {
  port_.AbortPending();  // without the lock: it ends the step that holds it
}

void HayesDataChannel::Scan(const std::uint8_t* bytes, std::uint32_t count) {
  // matched_ lives on between calls, so a message split over two reads, "NO CAR" and "RIER", is
  // still found.
  for (std::uint32_t i = 0; i < count; ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c == kNoCarrier[matched_]) {
      if (++matched_ == kNoCarrierLength) {
        carrierLost_.store(true);
        matched_ = 0;
      }
    } else {
      // 'N' stands only at the start of the pattern, so after a mismatch the search can resume
      // only at 0 or 1: in "NNO CARRIER" the second N restarts it at 1 and the match completes.
      matched_ = c == kNoCarrier[0] ? 1 : 0;
    }
  }
}

// --- the telephony ---

HayesTelephony::HayesTelephony(SerialDevice& port, Clock& clock, const HayesTimes& times)
    : port_(port), clock_(clock), times_(times), channel_(port, clock, times_) {
  std::snprintf(modemInit_, sizeof modemInit_, "%s", kDefaultModemInit);
}

bool HayesTelephony::AddModem(const char* portName) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The position in ports_ is the device number that the line functions take, so modems are
  // numbered in the order they are added.
  if (portName == nullptr || portName[0] == '\0' || modemCount_ >= kMaxModems) return false;
  std::snprintf(ports_[modemCount_], kPortNameCapacity, "%s", portName);
  ++modemCount_;
  return true;
}

bool HayesTelephony::SetModemInit(const char* command) {
  if (command == nullptr) return false;
  const std::size_t length = std::strlen(command);
  const bool prefixed = length >= 2 && (command[0] == 'A' || command[0] == 'a') &&
                        (command[1] == 'T' || command[1] == 't');
  // Two characters are set aside for an added "AT" and one for the zero byte. A refused command
  // leaves the earlier set-up command in force.
  if (length == 0 || length + (prefixed ? 0 : 2) >= kModemInitCapacity) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(command[i]);
    // Only printable ASCII passes: a carriage return inside the text would end the command and
    // start another.
    if (c < 0x20 || c > 0x7E) return false;
  }
  std::lock_guard<std::mutex> guard(mutex_);
  std::snprintf(modemInit_, sizeof modemInit_, "%s%s", prefixed ? "" : "AT", command);
  return true;
}

std::uint32_t HayesTelephony::Initialize(LineEventSink& sink, const char* /*applicationName*/,
                                         std::uint32_t* appHandle, std::uint32_t* deviceCount) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The sink is kept by address and used by Poll until Shutdown clears it, so it must outlive that
  // span.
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
  // The caller's range has to contain version 1.4, the one version offered here.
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
  // Clears the fixed part but spares the first word, the total size that the caller filled in.
  std::memset(record + 4, 0, tapi::kCapsFixedSize - 4);
  tapi::SetRecordWord(record, tapi::kNeededSizeOffset, needed);
  tapi::SetRecordWord(record, tapi::kUsedSizeOffset, tapi::kCapsFixedSize);
  tapi::SetRecordWord(record, tapi::kCapsStringFormat, tapi::kStringFormatAscii);
  tapi::SetRecordWord(record, tapi::kCapsBearerModes, tapi::kBearerModeVoice);
  tapi::SetRecordWord(record, tapi::kCapsMediaModes, tapi::kMediaModeDataModem);
  tapi::SetRecordWord(record, tapi::kCapsLineFeatures, tapi::kLineFeatureMakeCall);
  // The name follows the fixed part directly. If it does not fit, the call still succeeds without
  // a name, and the needed size tells the caller how large a record to bring next time.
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
  // One line at a time, whichever modem it is for, since there is a single port object behind all
  // of them.
  if (lineOpen_) return tapi::kErrResourceUnavail;
  lineOpen_ = true;
  // Lines and calls draw their handles from the same counter, so a call's handle does not pass for
  // the line's.
  line_ = nextHandle_++;
  lineModem_ = static_cast<int>(device);
  if (line != nullptr) *line = line_;
  return 0;
}

std::uint32_t HayesTelephony::MakeCall(std::uint32_t line, std::uint32_t* call,
                                       const char* dialString, const CallParams& /*params*/) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!lineOpen_ || line != line_) return tapi::kErrInvalLineHandle;
  // A call that has gone down still occupies the line until it is dropped. Once its hang-up is
  // running, one further call may be placed, and only one can wait.
  if ((callActive_ && !callEnding_) || dialWaiting_) return kCallUnavail;
  const char* number = dialString != nullptr ? dialString : "";
  // A leading P or T picks pulse or tone and is cut off, as SendDial adds its own: "P123" dials
  // 123 by pulse, "123" dials it by tone.
  pulse_ = number[0] == 'P' || number[0] == 'p';
  if (pulse_ || number[0] == 'T' || number[0] == 't') ++number;
  // Nothing but a number reaches the modem: a line end would start a command.
  if (!IsDialString(number) || std::strlen(number) >= sizeof number_) return kInvalAddress;
  std::snprintf(number_, sizeof number_, "%s", number);
  call_ = nextHandle_++;
  if (call != nullptr) *call = call_;
  callActive_ = true;
  callEnding_ = false;
  rate_ = 0;
  // The request's outcome arrives as a line reply carrying this number, posted by SendDial,
  // FailSetUp or StartDial.
  makeCallRequest_ = nextRequest_++;
  if (phase_ != Phase::Closed && phase_ != Phase::Idle) {
    dialWaiting_ = true;  // starts when the earlier call has been hung up
  } else {
    StartDial(clock_.SteadyMs());
  }
  return makeCallRequest_;
}

std::uint32_t HayesTelephony::GetDataChannel(std::uint32_t call, SerialDevice** channel) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (channel == nullptr) return tapi::kErrOperationFailed;
  *channel = nullptr;
  if (!callActive_ || call != call_ || phase_ != Phase::Connected) return tapi::kErrInvalCallHandle;
  // Asking again during the same call returns the channel as it stands; a second Hand would wipe a
  // carrier loss already noted.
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
  // A second drop of the same call is refused, so a hang-up under way is not started over.
  if (!callActive_ || call != call_ || callEnding_) return tapi::kErrInvalCallHandle;
  const std::uint32_t request = nextRequest_++;
  dropRequest_ = request;
  BeginHangUp(clock_.SteadyMs());
  return request;
}

std::uint32_t HayesTelephony::DeallocateCall(std::uint32_t call) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Calls own no storage here, so only the handle is checked. The call being hung up counts as
  // well, because call_ may already name its successor.
  if (call != call_ && call != endingCall_) return tapi::kErrInvalCallHandle;
  return 0;
}

std::uint32_t HayesTelephony::Close(std::uint32_t line) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!lineOpen_ || line != line_) return tapi::kErrInvalLineHandle;
  lineOpen_ = false;
  // Closing the line ends its call.
  if (callActive_ && !callEnding_) {
    // Closing the line has no request to answer, so the hang-up will report only the idle state.
    dropRequest_ = 0;
    BeginHangUp(clock_.SteadyMs());
  }
  // Closes the port at once when nothing is running; otherwise FinishHangUp closes it, as
  // lineOpen_ is already false by then.
  ClosePortIfUnused();
  return 0;
}

std::uint32_t HayesTelephony::Shutdown(std::uint32_t /*appHandle*/) {
  // Close takes mutex_ itself, so it has to run before the guard below.
  if (lineOpen_) Close(line_);
  std::lock_guard<std::mutex> guard(mutex_);
  // The program is ending: the hang-up runs here, within a bound; the port
  // is closed after it whatever the modem did.
  const std::uint32_t start = clock_.SteadyMs();
  while (phase_ != Phase::Closed && phase_ != Phase::Idle &&
         !Reached(clock_.SteadyMs(), start + times_.shutdownLimit)) {
    clock_.Pause(kShutdownStepMs, nullptr);
    // Nobody polls any more, so the phases are advanced from here. The events they post are
    // discarded below instead of delivered.
    Advance(clock_.SteadyMs());
  }
  if (phase_ != Phase::Closed && phase_ != Phase::Idle) Note("modem hang-up not finished at the end");
  if (phase_ == Phase::DtrDropped) port_.SetDtr(true);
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
    Advance(clock_.SteadyMs());
  }
  // One event at a time, without the lock: the receiver may call back in.
  for (;;) {
    LineEvent event;
    LineEventSink* sink = nullptr;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      // The queue and the sink are read anew for each event, so events posted by the receiver's
      // own calls go out in the same Poll, and a Shutdown from inside the receiver ends the loop.
      if (eventCount_ == 0 || sink_ == nullptr) return;
      event = events_[eventHead_];
      eventHead_ = (eventHead_ + 1) % kEventCapacity;
      --eventCount_;
      sink = sink_;
    }
    sink->OnLineEvent(event);
  }
}

std::size_t HayesTelephony::RefusedCommand(char* buffer, std::size_t capacity) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The text stays until the next dial starts, so it can be fetched while the refusal's notice is
  // handled.
  if (buffer == nullptr || capacity == 0 || refused_[0] == '\0') return 0;
  std::snprintf(buffer, capacity, "%s", refused_);
  return std::strlen(buffer);
}

void HayesTelephony::Advance(std::uint32_t now) {
  switch (phase_) {
    case Phase::Closed:
    case Phase::Idle:
      break;
    case Phase::Connected:
      // The line is watched while the call is up, whether the link uses it or not.
      channel_.Watch();
      if (channel_.CarrierLost()) {
        // Leaving Connected makes sure the disconnection is posted once, however many ticks pass
        // before the call is dropped.
        phase_ = Phase::CarrierLost;
        Note("modem: the far end hung up");
        Post(call_, tapi::kLineCallState, tapi::kCallDisconnected, tapi::kDisconnectNormal);
      }
      break;
    case Phase::CarrierLost:
      break;  // the port may still be the link's until the call is dropped
    case Phase::WaitChannel:
      // The link is given until the deadline to close its channel; after that the port is taken
      // from it.
      if (!channel_.IsOpen() || Expired(now)) {
        TakePortBack();
        DropDtr(now);
      }
      break;
    case Phase::DtrDropped:
      // OK or NO CARRIER read here also confirms the hang-up. DTR stays down for the full time
      // even when the confirmation comes early.
      ReadLines(now);
      if (CarrierOff()) hangUpConfirmed_ = true;
      if (Expired(now)) {
        port_.SetDtr(true);
        if (hangUpConfirmed_) {
          Note("modem: DTR dropped, call ended");
          FinishHangUp();
        } else {
          StartEscape(now);
        }
      }
      break;
    case Phase::GuardBefore:
      if (Expired(now)) {
        Send("+++");
        // The modem answers "+++" only after a second quiet guard time, so the deadline covers
        // that guard and the answer.
        Enter(Phase::Escaping, now, times_.escapeGuard + times_.escapeAnswer);
      }
      break;
    default:
      // Lines are read before the deadline is tested, so an answer that came in just in time is
      // not lost to the time-out. If a line moved the phase on, Enter has set a new deadline for
      // it.
      ReadLines(now);
      if (phase_ == Phase::Escaping && CarrierOff()) {
        SendHangUp(now);  // the call is gone: the modem is in command mode
      } else if (Expired(now)) {
        OnResult(nullptr, now);
      }
      break;
  }
  // Runs after the switch, so a waiting call starts in the same step that finished the earlier
  // hang-up.
  if (dialWaiting_ && (phase_ == Phase::Idle || phase_ == Phase::Closed)) {
    dialWaiting_ = false;
    StartDial(now);
  }
}

void HayesTelephony::ReadLines(std::uint32_t now) {
  // At most 16 chunks of 64 bytes a step. An unfinished line stays in lineBuffer_ for the next
  // step, so results may arrive in pieces.
  std::uint8_t bytes[64];
  std::uint32_t got = 0;
  for (int chunk = 0; chunk < 16 && port_.Read(bytes, sizeof bytes, &got) && got > 0; ++chunk) {
    for (std::uint32_t i = 0; i < got; ++i) {
      const char c = static_cast<char>(bytes[i]);
      if (c != '\r' && c != '\n') {
        // One place is kept for the zero byte. An overlong line is dropped whole, since its cut
        // beginning might read like a result.
        if (lineLength_ + 1 < kLineCapacity) {
          lineBuffer_[lineLength_++] = c;
        } else {
          lineOverflow_ = true;
        }
        continue;
      }
      lineBuffer_[lineLength_] = '\0';
      // The empty line between a carriage return and a line feed is skipped here too.
      const bool usable = lineLength_ > 0 && !lineOverflow_ && !IsEcho(lineBuffer_);
      lineLength_ = 0;
      lineOverflow_ = false;
      if (usable) OnResult(lineBuffer_, now);
    }
  }
}

// A result line of the modem, or nullptr when the phase's time ran out.
void HayesTelephony::OnResult(const char* line, std::uint32_t now) {
  const HayesResultLine parsed = ParseHayesResult(line);
  const HayesResult result = parsed.result;
  // Past this point None can only mean that the time ran out, which the handlers below rely on.
  if (line != nullptr && result == HayesResult::None) return;  // not a result
  switch (phase_) {
    case Phase::Checking:
    case Phase::SettingUp:
      OnSetUpResult(result, now);
      break;
    case Phase::Dialling:
      OnDialResult(parsed, now);
      break;
    case Phase::BusyTone:
      // Only the end of the busy time counts; result lines that come meanwhile change nothing.
      if (line == nullptr) EndCallSetUp(tapi::kDisconnectBusy);
      break;
    case Phase::DtrDropped:
      if (result == HayesResult::Ok || result == HayesResult::NoCarrier) hangUpConfirmed_ = true;
      break;
    case Phase::Escaping:
      if (result == HayesResult::Ok || result == HayesResult::NoCarrier) {
        SendHangUp(now);
      } else if (line == nullptr) {
        GiveUpHangUp();  // still online, or gone silent: ATH would be data
      }
      break;
    case Phase::AbortingDial:
      // Any result, or silence until the deadline, shows that the dialling is over, and the
      // hang-up command may follow.
      SendHangUp(now);
      break;
    case Phase::HangingUp:
      // A modem that stopped answering is in command mode all the same.
      if (line == nullptr || result == HayesResult::Ok || result == HayesResult::Error ||
          result == HayesResult::NoCarrier) {
        FinishHangUp();
      }
      break;
    default:
      break;
  }
}

// "AT" and the set-up commands: each must answer OK. A silent modem is
// asked again, or taken for a quiet one (Q1 in its stored profile, which
// ATZ brings back) until the last command, which carries Q0.
void HayesTelephony::OnSetUpResult(HayesResult result, std::uint32_t now) {
  const bool silent = result == HayesResult::None;
  if (phase_ == Phase::Checking) {
    if (result == HayesResult::Error) {
      // With checkTries at 3, a silent modem gets "AT" three times; the third time-out finds
      // tries_ at 3 and goes on to the reset.
      FailSetUp(kNoticeCommandRefused, "AT");
    } else if (result == HayesResult::Ok || tries_ >= times_.checkTries) {
      setUpStep_ = 0;
      SendSetUpCommand(now);
    } else if (silent) {
      SendCheck(now);
    }
    return;
  }
  const char* command = setUpStep_ == 0 ? kModemReset : modemInit_;
  // Step 0 sends the reset and step 1 the set-up command. The order matters, because the reset
  // would undo settings made before it.
  const bool last = setUpStep_ == 1;
  if (result == HayesResult::Error) {
    FailSetUp(kNoticeCommandRefused, command);
  } else if (result == HayesResult::Ok || (silent && !last)) {
    if (last) {
      SendDial(now);
    } else {
      ++setUpStep_;
      SendSetUpCommand(now);
    }
  } else if (silent) {
    // No modem answering on the port: the request fails, no call is placed.
    FailSetUp(0, nullptr);
  }
}

void HayesTelephony::OnDialResult(const HayesResultLine& parsed, std::uint32_t now) {
  switch (parsed.result) {
    case HayesResult::None:  // no result in time: a key press ends the dialling
      // Sent before the call is reported ended, so the modem stops dialling first.
      Send("\r");
      Post(call_, kLineLayerNotice, kNoticeNoAnswer, 0);
      EndCallSetUp(tapi::kDisconnectNoAnswer);
      return;
    case HayesResult::Connect:
      rate_ = parsed.rate;
      phase_ = Phase::Connected;
      Post(call_, tapi::kLineCallState, tapi::kCallConnected, 0);
      return;
    case HayesResult::Busy:
      // Shown for a moment as busy, then reported ended with the busy mode.
      Post(call_, tapi::kLineCallState, tapi::kCallBusy, 0);
      Enter(Phase::BusyTone, now, times_.busyTone);
      return;
    case HayesResult::NoDialtone:
      EndCallSetUp(tapi::kDisconnectNoDialTone);
      return;
    case HayesResult::NoAnswer:
      Post(call_, kLineLayerNotice, kNoticeNoAnswer, 0);
      EndCallSetUp(tapi::kDisconnectNoAnswer);
      return;
    case HayesResult::NoCarrier:
      EndCallSetUp(tapi::kDisconnectNoAnswer);
      return;
    case HayesResult::Error:
      EndCallSetUp(tapi::kDisconnectUnavail);
      return;
    case HayesResult::Ring:  // an incoming call meanwhile: the dial goes on
    case HayesResult::Ok:
      return;
  }
}

bool HayesTelephony::Expired(std::uint32_t now) const {
  return Reached(now, deadline_);
}

void HayesTelephony::StartDial(std::uint32_t now) {
  if (!OpenPort()) {
    // MakeCall has already promised a request number, so a port that cannot be opened is reported
    // as that request's failed reply.
    Post(0, tapi::kLineReply, makeCallRequest_, tapi::kErrResourceUnavail);
    callActive_ = false;
    return;
  }
  port_.SetDtr(true);
  // Clears what the modem sent earlier; a stale OK could otherwise pass for the answer to the
  // first "AT".
  port_.FlushAndPurge();
  lineLength_ = 0;
  lineOverflow_ = false;
  tries_ = 0;
  refused_[0] = '\0';
  SendCheck(now);
}

void HayesTelephony::SendCheck(std::uint32_t now) {
  ++tries_;
  Send("AT\r");
  Enter(Phase::Checking, now, times_.commandAnswer);
}

void HayesTelephony::SendSetUpCommand(std::uint32_t now) {
  char command[kModemInitCapacity + 2];
  std::snprintf(command, sizeof command, "%s\r", setUpStep_ == 0 ? kModemReset : modemInit_);
  Send(command);
  Enter(Phase::SettingUp, now, times_.commandAnswer);
}

void HayesTelephony::SendDial(std::uint32_t now) {
  // The reply goes ahead of the dialling state, so the receiver knows its request succeeded before
  // the call starts to move.
  Post(0, tapi::kLineReply, makeCallRequest_, 0);
  Post(call_, tapi::kLineCallState, tapi::kCallDialing, 0);
  char command[sizeof number_ + 8];
  std::snprintf(command, sizeof command, "ATD%s%s\r", pulse_ ? "P" : "T", number_);
  Send(command);
  Enter(Phase::Dialling, now, times_.dialAnswer);
}

// The call is not placed: the request fails; `refused` names the command
// the modem answered ERROR to.
void HayesTelephony::FailSetUp(std::uint32_t reason, const char* refused) {
  // The failed reply is posted before the notice: the receiver first learns that the call was not
  // placed, then why.
  Post(0, tapi::kLineReply, makeCallRequest_, tapi::kErrOperationFailed);
  if (reason != 0 && refused != nullptr) {
    std::snprintf(refused_, sizeof refused_, "%s", refused);
    char note[kModemInitCapacity + 32];
    std::snprintf(note, sizeof note, "modem refused %s", refused);
    Note(note);
    Post(0, kLineLayerNotice, reason, 0);
  } else {
    Note("modem does not answer");
  }
  // The call is over without a drop, so a new one may be placed at once.
  callActive_ = false;
  phase_ = Phase::Idle;
  ClosePortIfUnused();
}

// DCD off on a port that showed it on during the call.
bool HayesTelephony::CarrierOff() {
  return channel_.CarrierSeen() && port_.CarrierDetect() == 0;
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
  // Copied because MakeCall may replace call_ while the hang-up runs; the final reply and idle
  // event must still name the old call.
  endingCall_ = call_;
  endingDropRequest_ = dropRequest_;
  dropRequest_ = 0;
  hangUpConfirmed_ = false;
  switch (phase_) {
    case Phase::Connected:
      Enter(Phase::WaitChannel, now, times_.channelRelease);
      break;
    case Phase::CarrierLost:
      // The modem said NO CARRIER or the carrier went: it is in command mode.
      TakePortBack();
      SendHangUp(now);
      break;
    case Phase::Dialling:
      // A lone carriage return interrupts the dialling; the hang-up command waits for the modem's
      // answer to it.
      Send("\r");
      Enter(Phase::AbortingDial, now, times_.commandAnswer);
      break;
    default:  // setting the modem up, or the call already disconnected
      SendHangUp(now);
      break;
  }
}

void HayesTelephony::TakePortBack() {
  // The channel is closed first, so the link stops using the port before commands go over it. The
  // link's own time-outs are then replaced, since ReadLines runs under mutex_ and must not wait
  // for bytes.
  channel_.Close();
  port_.ApplyTimeouts(kCommandTimeouts);
  port_.FlushAndPurge();
  lineLength_ = 0;
  lineOverflow_ = false;
}

// With &D2 the modem ends the call when DTR drops; a port that cannot drop
// it goes to the escape at once.
void HayesTelephony::DropDtr(std::uint32_t now) {
  if (port_.SetDtr(false)) {
    Enter(Phase::DtrDropped, now, times_.dtrDrop);
  } else {
    StartEscape(now);
  }
}

// "+++" only after a guard time without data from this side.
void HayesTelephony::StartEscape(std::uint32_t now) {
  // With a guard of 1000 ms and the last write at 5000, a start at 5400 waits until 6000, while a
  // start at 7000 sends at the next step.
  std::uint32_t quietAt = channel_.LastWriteMs() + times_.escapeGuard;
  if (Reached(now, quietAt)) quietAt = now;
  phase_ = Phase::GuardBefore;
  deadline_ = quietAt;
}

void HayesTelephony::SendHangUp(std::uint32_t now) {
  Send("ATH\r");
  Enter(Phase::HangingUp, now, times_.commandAnswer);
}

void HayesTelephony::FinishHangUp() {
  phase_ = Phase::Idle;
  if (endingDropRequest_ != 0) Post(0, tapi::kLineReply, endingDropRequest_, 0);
  endingDropRequest_ = 0;
  Post(endingCall_, tapi::kLineCallState, tapi::kCallIdle, 0);
  // While a dial is waiting, callActive_ already belongs to the new call and must stay set.
  if (!dialWaiting_) callActive_ = false;
  ClosePortIfUnused();
}

// Neither OK nor a carrier drop: the modem may still be online, so no ATH.
// Closing the port drops DTR, the last means there is.
void HayesTelephony::GiveUpHangUp() {
  Note("modem hang-up not confirmed: no OK to the escape, no carrier drop; port closed");
  // Posted ahead of the idle event, so the receiver knows the hang-up was unconfirmed when it
  // learns that the call is over.
  Post(endingCall_, kLineLayerNotice, kNoticeHangUpUnconfirmed, 0);
  port_.Close();
  portModem_ = -1;
  // With the phase Closed and no port modem recorded, a waiting dial opens the port afresh.
  phase_ = Phase::Closed;
  if (endingDropRequest_ != 0) Post(0, tapi::kLineReply, endingDropRequest_, 0);
  endingDropRequest_ = 0;
  Post(endingCall_, tapi::kLineCallState, tapi::kCallIdle, 0);
  if (!dialWaiting_) callActive_ = false;
}

void HayesTelephony::EndCallSetUp(std::uint32_t disconnectMode) {
  // callActive_ stays set: the ended call holds the line until it is dropped, and MakeCall refuses
  // a new one until then.
  phase_ = Phase::Idle;
  Post(call_, tapi::kLineCallState, tapi::kCallDisconnected, disconnectMode);
}

bool HayesTelephony::OpenPort() {
  // A port still open for the same modem is reused. For another modem it is closed first, as the
  // one port object serves them all.
  if (phase_ != Phase::Closed && portModem_ == lineModem_) return true;
  if (phase_ != Phase::Closed) port_.Close();
  phase_ = Phase::Closed;
  portModem_ = -1;
  if (lineModem_ < 0) return false;
  const char* name = ports_[lineModem_];
  DeviceOutcome outcome = port_.Open(name);
  if (outcome != DeviceOutcome::Ok) return NoteRefusal(name, outcome);
  outcome = port_.ApplyLineSettings();
  if (outcome == DeviceOutcome::Ok) outcome = port_.ApplyTimeouts(kCommandTimeouts);
  if (outcome != DeviceOutcome::Ok) {
    // A port that opened but refused its settings is not left held.
    port_.Close();
    return NoteRefusal(name, outcome);
  }
  portModem_ = lineModem_;
  phase_ = Phase::Idle;
  return true;
}

bool HayesTelephony::NoteRefusal(const char* portName, DeviceOutcome outcome) {
  char line[kPortNameCapacity + 48];
  FormatDeviceRefusal(line, sizeof line, portName, outcome);
  Note(line);
  return false;
}

void HayesTelephony::ClosePortIfUnused() {
  // An open line keeps the port for its next call, and a running hang-up or a waiting dial still
  // needs it.
  if (lineOpen_ || phase_ != Phase::Idle || dialWaiting_) return;
  port_.Close();
  portModem_ = -1;
  phase_ = Phase::Closed;
}

bool HayesTelephony::Send(const char* text) {
  if (log_ != nullptr && text[0] != '\0') {
    char note[kLineCapacity + 16];
    std::snprintf(note, sizeof note, "modem <- %s", text);
    const std::size_t length = std::strlen(note);
    // The log shows the command without its carriage return, and a lone carriage return is not
    // logged.
    if (length > 0 && note[length - 1] == '\r') note[length - 1] = '\0';
    if (std::strcmp(text, "\r") != 0) log_->Event(note);
  }
  return port_.Write(reinterpret_cast<const std::uint8_t*>(text),
                     static_cast<std::uint32_t>(std::strlen(text)));
}

void HayesTelephony::Note(const char* text) {
  if (log_ != nullptr) log_->Event(text);
}

void HayesTelephony::Post(std::uint32_t device, std::uint32_t message, std::uint32_t p1,
                          std::uint32_t p2) {
  if (eventCount_ == kEventCapacity) return;  // never more than a few are waiting
  // A ring in order of posting: Poll takes from eventHead_, and new events go in behind the last
  // one waiting. The caller holds mutex_.
  events_[(eventHead_ + eventCount_) % kEventCapacity] = LineEvent{device, message, p1, p2, 0};
  ++eventCount_;
}

void HayesTelephony::Enter(Phase phase, std::uint32_t now, std::uint32_t timeout) {
  phase_ = phase;
  // The sum may wrap past zero; Reached allows for it.
  deadline_ = now + timeout;
}

void LoadHayesModems(SettingsStore& settings, HayesTelephony& telephony) {
  if (settings.OpenKey() != SettingsOutcome::Ok) return;
  // Gaps are closed up: with Modem0 missing and Modem1 set, Modem1's port becomes device 0.
  for (int k = 0; k < kMaxModems; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, kModemValueFormat, k);
    char port[HayesTelephony::kPortNameCapacity];
    if (settings.ReadText(name, port, sizeof port, nullptr) == SettingsOutcome::Ok) {
      telephony.AddModem(port);
    }
  }
  // A longer value than a command line is left out, not cut.
  char init[kModemInitCapacity];
  if (settings.ReadText(kModemInitValue, init, sizeof init, nullptr) == SettingsOutcome::Ok) {
    telephony.SetModemInit(init);
  }
  settings.CloseKey();
}
