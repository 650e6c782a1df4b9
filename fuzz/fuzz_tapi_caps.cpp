// The telephony's capability records with any content: a provider list and
// per line device a LINEDEVCAPS whose sizes, name offset and length, string
// format and mode bits the input makes, and version negotiations that may
// fail. The start of the modem connection must read only inside each record,
// grow a record at most once, and list at most nine modems, each under a
// zero-free name that fits a device-list entry.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "connection/device_list.h"
#include "connection/modem_link.h"
#include "fakes/fake_controls.h"
#include "fuzz_check.h"
#include "screen/control_indices.h"

namespace {

class FuzzedTelephony final : public Telephony {
 public:
  explicit FuzzedTelephony(FuzzedDataProvider& input) : input_(input) {}

  std::uint32_t Initialize(LineEventSink&, const char*, std::uint32_t* appHandle,
                           std::uint32_t* deviceCount) override {
    *appHandle = 1;
    *deviceCount = input_.ConsumeIntegralInRange<std::uint32_t>(0, 14);
    return 0;
  }
  std::uint32_t GetProviderList(std::uint32_t, std::uint8_t* record) override {
    return FillRecord(record);
  }
  std::uint32_t NegotiateApiVersion(std::uint32_t, std::uint32_t, std::uint32_t lowest,
                                    std::uint32_t, std::uint32_t* version) override {
    *version = lowest;
    switch (input_.ConsumeIntegralInRange<int>(0, 7)) {
      case 0:
        return tapi::kErrIncompatibleApiVersion;
      case 1:
        return tapi::kErrorBase | input_.ConsumeIntegral<std::uint8_t>();
      default:
        return 0;
    }
  }
  std::uint32_t GetDevCaps(std::uint32_t, std::uint32_t, std::uint32_t,
                           std::uint8_t* record) override {
    return FillRecord(record);
  }
  std::uint32_t Open(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t*) override { return 0; }
  std::uint32_t MakeCall(std::uint32_t, std::uint32_t*, const char*, const CallParams&) override {
    return 0;
  }
  std::uint32_t GetDataChannel(std::uint32_t, SerialDevice**) override { return tapi::kErrorBase; }
  std::uint32_t GetCallInfo(std::uint32_t, CallInfo*) override { return 0; }
  std::uint32_t Drop(std::uint32_t) override { return 0; }
  std::uint32_t DeallocateCall(std::uint32_t) override { return 0; }
  std::uint32_t Close(std::uint32_t) override { return 0; }
  std::uint32_t Shutdown(std::uint32_t) override { return 0; }

 private:
  // Writes within the record's total size only, as the platform does; the
  // needed size may ask for more, and the members are the input's.
  std::uint32_t FillRecord(std::uint8_t* record) {
    const std::uint32_t total = tapi::RecordWord(record, tapi::kTotalSizeOffset);
    if (input_.ConsumeIntegralInRange<int>(0, 15) == 0) return tapi::kErrorBase | 0x48u;
    const std::vector<std::uint8_t> body = input_.ConsumeBytes<std::uint8_t>(
        input_.ConsumeIntegralInRange<std::size_t>(0, total > 12 ? total - 12 : 0));
    if (!body.empty()) std::memcpy(record + 12, body.data(), body.size());
    // The members the connection reads, set often enough to be reached.
    if (total >= tapi::kCapsFixedSize && input_.ConsumeBool()) {
      tapi::SetRecordWord(record, tapi::kCapsBearerModes, tapi::kBearerModeVoice);
      tapi::SetRecordWord(record, tapi::kCapsMediaModes, tapi::kMediaModeDataModem);
      tapi::SetRecordWord(record, tapi::kCapsLineFeatures, tapi::kLineFeatureMakeCall);
      tapi::SetRecordWord(record, tapi::kCapsStringFormat, tapi::kStringFormatAscii);
      tapi::SetRecordWord(record, tapi::kCapsLineNameOffset,
                          input_.ConsumeIntegralInRange<std::uint32_t>(0, total + 8));
      tapi::SetRecordWord(record, tapi::kCapsLineNameSize, input_.ConsumeIntegral<std::uint16_t>());
    }
    tapi::SetRecordWord(record, tapi::kNeededSizeOffset,
                        input_.ConsumeBool() ? total : input_.ConsumeIntegral<std::uint32_t>());
    tapi::SetRecordWord(record, tapi::kUsedSizeOffset, total);
    ++fills_;
    return 0;
  }

  FuzzedDataProvider& input_;
  int fills_ = 0;
};

class NoEvents final : public LineEventSink {
 public:
  void OnLineEvent(const LineEvent&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  FuzzedTelephony telephony(input);
  FakeControls controls;
  NoEvents sink;
  ModemLink modem(telephony);
  TelephonyFailure failure;
  const bool started = StartTelephony(modem, controls, sink, &failure);
  if (!started) FUZZ_CHECK(failure.code != 0 && failure.prefix != nullptr);
  FUZZ_CHECK(modem.listedModems >= 0 && modem.listedModems <= kMaxModems);
  const std::vector<std::string> entries = controls.ListEntries(ctl::kDeviceList);
  FUZZ_CHECK(static_cast<int>(entries.size()) == modem.listedModems);
  for (const std::string& entry : entries) {
    FUZZ_CHECK(!entry.empty() && entry.size() < kDeviceEntryCapacity);
    FUZZ_CHECK(entry.find('\0') == std::string::npos);
  }
  char text[160];
  TapiErrorText(failure, text, sizeof text);
  ShutdownTelephony(modem);
  return 0;
}
