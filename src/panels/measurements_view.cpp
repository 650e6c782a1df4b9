#include "panels/measurements_view.h"

#include <cstdio>
#include <mutex>

#include "panels/mode_display.h"
#include "panels/value_formats.h"
#include "screen/control_indices.h"
#include "screen/texts.h"

namespace {

void Toggle(SignalFlag& flag) {
  if (flag.IsSet()) {
    flag.Reset();
  } else {
    flag.Set();
  }
}

void ShowFailure(LiveViewContext& view, std::uint8_t code) {
  if (code == 0) {
    view.signals.errF.Reset();
  } else {
    char text[sizeof texts::kFailureFormat + 4];  // "%u" of a byte: 3 digits
    std::snprintf(text, sizeof text, texts::kFailureFormat, static_cast<unsigned>(code));
    view.controls.SetText(ctl::kMessageLine, text);
    if (code <= kLastBlinkingFailure) {
      Toggle(view.signals.errF);
      view.tone.Sound(kFailureToneHz, kFailureToneMs);
    }
  }
  // Setting the text, empty as always, repaints the indicator in its phase.
  view.controls.SetText(ctl::kFailureIndicator, "");
}

// While a valve command is pending its labels are left alone, and the byte
// is not taken: the display keeps the state from before the command.
void ShowValves(LiveViewContext& view, std::uint8_t bits) {
  if (view.signals.valveCh.IsSet()) return;
  view.shared.valveStateBits.store(bits);
  static constexpr const char* kNumbers[ctl::kValveLabelCount] = {"1", "2", "3", "4",
                                                                  "5", "6", "7", "8"};
  for (int k = 0; k < ctl::kValveLabelCount; ++k) {
    view.controls.SetText(ctl::kFirstValveLabel + k, kNumbers[k]);
  }
}

// Every reply counts, pending command or not; the eleventh after a command
// ends it. The valve command sets the count to 0 under the same guard, so a
// count that began before the command never ends it.
void CountValveCommandAge(LiveViewContext& view) {
  std::lock_guard<std::mutex> guard(view.shared.valveGuard);
  const unsigned age = view.shared.valveCommandAge.load() + 1u;
  if (age >= kValveCommandReplies) {
    view.shared.valveCommandAge.store(0);
    view.signals.valveCh.Reset();
  } else {
    view.shared.valveCommandAge.store(static_cast<std::uint8_t>(age));
  }
}

}  // namespace

void PresentMeasurements(LiveViewContext& view, const Measurements& values) {
  Controls& controls = view.controls;
  controls.SetText(ctl::kP1Display, FormatPressure(values.p1).text);
  controls.SetText(ctl::kP2Display, FormatPressure(values.p2).text);
  controls.SetText(ctl::kTemperatureDisplay, FormatTemperature(values.temperature).text);
  controls.SetText(ctl::kFlowDisplay, FormatFlow(values.flow).text);
  controls.SetText(ctl::kCalculatedSvrl, FormatSvrl(values.svrlCalculated).text);
  controls.SetText(ctl::kActualSvrl, FormatSvrl(values.svrlActual).text);
  ShowFailure(view, values.failureCode);
  ShowValves(view, values.valveBits);
  CountValveCommandAge(view);
  controls.SetText(ctl::kBatteryDisplay, FormatBattery(values.battery).text);
  ShowMode(controls, view.signals, values.mode, values.stepPercent);
}

void PresentPowerStatus(LiveViewContext& view, const PowerStatus& status) {
  if (status.input != 0) {
    Toggle(view.signals.batF);
  } else {
    view.signals.batF.Reset();
  }
  view.controls.SetText(ctl::kMainsIndicator, "");
}
