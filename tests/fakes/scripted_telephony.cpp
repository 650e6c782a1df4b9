/*
 * Answers the telephony calls from the fields a test has set, and logs each call as one line of
 * text before choosing its result, so failed calls appear in the log too. Initialize keeps the
 * event receiver that Send later uses; the device calls index `devices`, and the handles given out
 * are fixed values from the fields. Numbers logged through Hex are hexadecimal, while device
 * indexes, sizes and rates are decimal.
 */
#include "fakes/scripted_telephony.h"

#include <cstdio>
#include <cstring>

namespace {

// Lower case without a prefix: the default line handle 0x30 is logged as "30".
std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

}  // namespace

std::uint32_t ScriptedTelephony::Initialize(LineEventSink& sink, const char* applicationName,
                                            std::uint32_t* appHandle, std::uint32_t* deviceCount) {
  log_.push_back(std::string("initialize ") + applicationName);
  // Kept even when the scripted result is a failure, and not cleared by Shutdown, so the receiver
  // must outlive any later Send.
  sink_ = &sink;
  if (initializeResult != 0) return initializeResult;
  *appHandle = 0x7;
  if (reportDeviceCount) *deviceCount = static_cast<std::uint32_t>(devices.size());
  return 0;
}

std::uint32_t ScriptedTelephony::GetProviderList(std::uint32_t apiVersion, std::uint8_t* record) {
  const std::uint32_t total = tapi::RecordWord(record, tapi::kTotalSizeOffset);
  log_.push_back("providers " + Hex(apiVersion) + " " + std::to_string(total));
  if (providerListResult != 0) return providerListResult;
  // The fixed part is the least a provider list can need; a smaller scripted size is raised to it.
  const std::uint32_t needed =
      providerNeededSize > tapi::kProviderListFixedSize ? providerNeededSize : tapi::kProviderListFixedSize;
  tapi::SetRecordWord(record, tapi::kNeededSizeOffset, needed);
  // A list that does not fit still returns 0: the needed size exceeds the total, and only the
  // fixed part counts as used. The caller must compare the two sizes to know that it has to ask
  // again with a larger record.
  tapi::SetRecordWord(record, tapi::kUsedSizeOffset, needed <= total ? needed : tapi::kProviderListFixedSize);
  return 0;
}

std::uint32_t ScriptedTelephony::NegotiateApiVersion(std::uint32_t appHandle, std::uint32_t device,
                                                     std::uint32_t lowest, std::uint32_t highest,
                                                     std::uint32_t* version) {
  log_.push_back("negotiate " + std::to_string(device) + " " + Hex(lowest) + " " + Hex(highest));
  if (appHandle != 0x7 || device >= devices.size()) return tapi::kErrBadDeviceId;
  const ScriptedLineDevice& d = devices[device];
  // The upper bound tells the two negotiations apart: kHighestVersion marks the first, which
  // reports what the device speaks, and any other value is taken as the second, which succeeds
  // only for a device that speaks 1.4.
  if (highest == tapi::kHighestVersion) {
    if (d.firstNegotiation != 0) return d.firstNegotiation;
    *version = d.speaks14 ? tapi::kVersion14 : tapi::kVersion13;
    return 0;
  }
  if (!d.speaks14) return tapi::kErrIncompatibleApiVersion;
  if (d.secondNegotiation != 0) return d.secondNegotiation;
  *version = tapi::kVersion14;
  return 0;
}

std::uint32_t ScriptedTelephony::GetDevCaps(std::uint32_t /*appHandle*/, std::uint32_t device,
                                            std::uint32_t version, std::uint8_t* record) {
  const std::uint32_t total = tapi::RecordWord(record, tapi::kTotalSizeOffset);
  log_.push_back("devcaps " + std::to_string(device) + " " + Hex(version) + " " +
                 std::to_string(total));
  // The index must be below devices.size(), and the record's total size at least 4.
  const ScriptedLineDevice& d = devices[device];
  if (d.devCapsResult != 0) return d.devCapsResult;
  // Clears the record from its fifth byte on, so the total size set by the caller survives and
  // fields left unfilled read as zero.
  std::memset(record + 4, 0, total - 4);
  // "Modem" counts 6 bytes with its zero byte, 5 without.
  const auto nameSize = static_cast<std::uint32_t>(d.name.size() + (d.nameWithoutZero ? 0 : 1));
  std::uint32_t needed = tapi::kCapsFixedSize + nameSize;
  // Can only raise the need, which lets a test force a second call with a larger record even for a
  // short name.
  if (d.neededSize > needed) needed = d.neededSize;
  tapi::SetRecordWord(record, tapi::kNeededSizeOffset, needed);
  tapi::SetRecordWord(record, tapi::kCapsStringFormat, d.stringFormat);
  tapi::SetRecordWord(record, tapi::kCapsBearerModes, d.bearerModes);
  tapi::SetRecordWord(record, tapi::kCapsMediaModes, d.mediaModes);
  tapi::SetRecordWord(record, tapi::kCapsLineFeatures, d.lineFeatures);
  // When the record is too small, the name's size and offset stay zero but the other capabilities
  // are filled in and the call still returns 0.
  if (needed <= total && d.nameGiven) {
    // The name as the provider gives it, with its zero byte unless told otherwise.
    std::memcpy(record + tapi::kCapsFixedSize, d.name.c_str(), nameSize);
    tapi::SetRecordWord(record, tapi::kCapsLineNameSize, nameSize);
    tapi::SetRecordWord(record, tapi::kCapsLineNameOffset, tapi::kCapsFixedSize);
  }
  return 0;
}

std::uint32_t ScriptedTelephony::Open(std::uint32_t /*appHandle*/, std::uint32_t device,
                                      std::uint32_t version, std::uint32_t* line) {
  log_.push_back("open " + std::to_string(device) + " " + Hex(version));
  if (openResult != 0) return openResult;
  *line = openedLine;
  return 0;
}

std::uint32_t ScriptedTelephony::MakeCall(std::uint32_t line, std::uint32_t* call,
                                          const char* dialString, const CallParams& params) {
  log_.push_back("makecall " + Hex(line) + " " + dialString + " " + std::to_string(params.minRate) +
                 "-" + std::to_string(params.maxRate) + " media " + Hex(params.mediaMode));
  *call = placedCall;
  // The handle is filled in whatever the result, so a test that scripts a failure still sees
  // `placedCall` in the caller's variable.
  return makeCallResult;
}

std::uint32_t ScriptedTelephony::GetDataChannel(std::uint32_t call, SerialDevice** channel) {
  log_.push_back("getid " + Hex(call));
  // Counts down on each call: with 2, the first two calls fail and the third goes on to the
  // channel itself.
  if (dataChannelFailures > 0) {
    --dataChannelFailures;
    return tapi::kErrOperationFailed;
  }
  if (dataChannel == nullptr ||
      (!dataChannel->IsOpen() && dataChannel->Open("modem") != DeviceOutcome::Ok)) {
    return tapi::kErrResourceUnavail;
  }
  *channel = dataChannel;
  return 0;
}

std::uint32_t ScriptedTelephony::GetCallInfo(std::uint32_t call, CallInfo* info) {
  log_.push_back("callinfo " + Hex(call));
  if (callInfoResult != 0) return callInfoResult;
  *info = callInfo;
  return 0;
}

std::uint32_t ScriptedTelephony::Drop(std::uint32_t call) {
  // The count is atomic, so a test may poll it while another thread drops the call.
  ++drops;
  log_.push_back("drop " + Hex(call));
  return 0x21;
}

std::uint32_t ScriptedTelephony::DeallocateCall(std::uint32_t call) {
  log_.push_back("deallocate " + Hex(call));
  return 0;
}

std::uint32_t ScriptedTelephony::Close(std::uint32_t line) {
  ++closes;
  log_.push_back("close " + Hex(line));
  return 0;
}

std::uint32_t ScriptedTelephony::Shutdown(std::uint32_t appHandle) {
  log_.push_back("shutdown " + Hex(appHandle));
  return 0;
}

void ScriptedTelephony::Send(const LineEvent& event) {
  // The receiver runs on the calling thread, before Send returns; an event sent before Initialize
  // is discarded.
  if (sink_ != nullptr) sink_->OnLineEvent(event);
}

std::vector<std::string> ScriptedTelephony::TakeLog() {
  std::vector<std::string> taken;
  // The swap leaves the log empty, so the next take holds only the calls made since this one.
  taken.swap(log_);
  return taken;
}
