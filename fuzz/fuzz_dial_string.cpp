// The number on its way to the modem: any text typed or pasted into the
// number field, then dialled through the Hayes layer against a modem whose
// every answer the input makes. The field only ever shows dialling
// characters; the layer writes nothing but whole command lines (one CR, at
// the end), the escape and a key press, and a dial command carries only a
// dial string.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "connection/dial_string.h"
#include "fakes/terminal_rig.h"
#include "fakes/virtual_clock.h"
#include "fuzz_check.h"
#include "hayes/hayes_dialler.h"
#include "screen/control_indices.h"

namespace {

// Answers each read with the next piece of the input; DCD and DTR as it says.
class FuzzedModem final : public SerialDevice {
 public:
  explicit FuzzedModem(FuzzedDataProvider& input) : input_(input) {}
  DeviceOutcome Open(const char*) override {
    open_ = input_.ConsumeIntegralInRange<int>(0, 15) != 0;
    return open_ ? DeviceOutcome::Ok : DeviceOutcome::Busy;
  }
  DeviceOutcome ApplyLineSettings() override {
    return open_ ? DeviceOutcome::Ok : DeviceOutcome::SettingsRefused;
  }
  DeviceOutcome ApplyTimeouts(const LinkTimeouts&) override {
    return open_ ? DeviceOutcome::Ok : DeviceOutcome::TimeoutsRefused;
  }
  void FlushAndPurge() override {}
  bool Write(const std::uint8_t* bytes, std::uint32_t count) override {
    written.emplace_back(reinterpret_cast<const char*>(bytes), count);
    return open_;
  }
  bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override {
    *got = 0;
    if (!open_ || input_.remaining_bytes() == 0) return open_;
    const std::string piece = input_.ConsumeRandomLengthString(count < 24 ? count : 24);
    for (std::size_t i = 0; i < piece.size() && i < count; ++i)
      buffer[i] = static_cast<std::uint8_t>(piece[i]);
    *got = static_cast<std::uint32_t>(piece.size() < count ? piece.size() : count);
    return true;
  }
  void AbortPending() override {}
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  int CarrierDetect() override { return input_.ConsumeIntegralInRange<int>(-1, 1); }
  bool SetDtr(bool) override { return input_.ConsumeBool(); }
  int ModemReady() override { return input_.ConsumeIntegralInRange<int>(-1, 1); }

  std::vector<std::string> written;

 private:
  FuzzedDataProvider& input_;
  bool open_ = false;
};

struct NoEvents final : CallEventSink {
  void OnCallEvent(const CallEvent&) override {}
};

void CheckWritten(const std::string& w) {
  if (w == "+++" || w == "\r") return;
  FUZZ_CHECK(!w.empty() && w.back() == '\r');
  FUZZ_CHECK(w.find('\r') == w.size() - 1);
  FUZZ_CHECK(w.find('\n') == std::string::npos);
  if (w.rfind("ATD", 0) == 0) {
    FUZZ_CHECK(w.size() >= 5 && (w[3] == 'P' || w[3] == 'T'));
    FUZZ_CHECK(IsDialString(w.substr(4, w.size() - 5).c_str()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string number = input.ConsumeRandomLengthString(40);

  // The number field, as the operator fills it.
  TerminalRig rig;
  rig.dialler.modems = {"Modem A"};
  rig.StartUp();
  rig.terminal.OnButtonClicked(ctl::kConnectButton);
  rig.controls.SelectListEntry(ctl::kDeviceList, 2);
  rig.terminal.OnDeviceListChanged();
  if (input.ConsumeBool()) {
    rig.controls.Paste(ctl::kNumberField, number);
  } else {
    rig.controls.Type(ctl::kNumberField, number);
  }
  const std::string shown = rig.controls.Text(ctl::kNumberField);
  FUZZ_CHECK(shown.size() <= kPhoneNumberLength);
  FUZZ_CHECK(IsDialString(shown.c_str()));

  // The same text handed to the Hayes dialler as it stands, past the field.
  VirtualClock clock{5000};
  FuzzedModem modem(input);
  HayesDialler layer(modem, clock);
  NoEvents events;
  layer.AddModem("COM3");
  ModemList modems;
  DiallerFailure failure;
  std::uint32_t call = 0;
  layer.Start(events, &modems, &failure);
  layer.Dial(0, number.c_str(), DialMethod::Pulse, &call, &failure);
  for (int tick = 0; tick < 400 && input.remaining_bytes() > 0; ++tick) {
    clock.nowMs += 50;
    layer.Tick();
    if (tick == 200) layer.HangUp(call);
  }
  layer.Stop();
  for (const std::string& w : modem.written) CheckWritten(w);
  return 0;
}
