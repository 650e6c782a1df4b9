#include "panels/mode_display.h"

#include <cstdio>
#include <cstring>

#include "screen/control_indices.h"
#include "screen/texts.h"

namespace {

struct ModeRow {
  int pushedButton;
  const char* text;  // the message line; mode 2's takes the percentage
  bool valves;       // the valve labels 50..57 take commands
  bool steps;        // "Svrl + 1" and "Svrl - 1"
};

constexpr ModeRow kModes[kShownModeCount] = {
    {ctl::kManualModeButton, texts::kModeControllerManual, false, false},  // 0
    {ctl::kManualModeButton, texts::kModeManual, true, false},             // 1, РУ
    {ctl::kStepModeButton, texts::kModeStepFormat, false, true},           // 2, ШУ
    {ctl::kPaModeButton, texts::kModePressure, false, false},              // 3, PA
    {ctl::kQaModeButton, texts::kModeFlow, false, false},                  // 4, QA
    {ctl::kQmModeButton, texts::kModeFlowLimit, false, false},             // 5, QM
};

constexpr std::uint8_t kControllerManualMode = 0;
constexpr std::uint8_t kStepMode = 2;

}  // namespace

int PushedModeButton(std::uint8_t mode) {
  return mode < kShownModeCount ? kModes[mode].pushedButton : -1;
}

bool FormatModeText(std::uint8_t mode, int stepPercent, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return false;
  buffer[0] = '\0';
  if (mode >= kShownModeCount) return false;
  const char* text = kModes[mode].text;
  if (mode != kStepMode) {
    std::snprintf(buffer, capacity, "%s", text);
  } else if (stepPercent >= 0) {
    std::snprintf(buffer, capacity, text, static_cast<unsigned>(stepPercent));
  } else {
    // "ШУ (%u %)" without its percentage.
    const char* open = std::strstr(text, " (");
    const int length =
        open != nullptr ? static_cast<int>(open - text) : static_cast<int>(std::strlen(text));
    std::snprintf(buffer, capacity, "%.*s", length, text);
  }
  return true;
}

void ShowMode(Controls& controls, SharedSignals& signals, std::uint8_t mode,
              std::uint8_t stepPercent) {
  if (signals.regimeCh.IsSet() || mode >= kShownModeCount) return;
  const ModeRow& row = kModes[mode];
  for (int button = ctl::kFirstModeButton; button <= ctl::kLastModeButton; ++button) {
    controls.SetPushed(button, button == row.pushedButton);
  }
  char text[sizeof texts::kModeStepFormat + 4];  // "%u" of a byte: 3 digits
  FormatModeText(mode, stepPercent, text, sizeof text);
  controls.SetText(ctl::kMessageLine, text);

  if (mode == kControllerManualMode) {
    // The setpoint edits end as if sent: fields and "Ввести" disabled, so
    // that no text typed into a field the read-backs now refill is sent.
    controls.EnableRange(ctl::kFirstSetpointField, ctl::kLastModeButton, false);
    signals.paRefCh.Reset();
    signals.qaRefCh.Reset();
    signals.qmRefCh.Reset();
    return;
  }
  controls.Enable(ctl::kPaChangeButton, true);
  controls.Enable(ctl::kQaChangeButton, true);
  controls.Enable(ctl::kQmChangeButton, true);
  controls.EnableRange(ctl::kFirstValveLabel, ctl::kLastValveLabel, row.valves);
  controls.EnableRange(ctl::kFirstModeButton, ctl::kLastModeButton, true);
  controls.EnableRange(ctl::kFirstStepButton, ctl::kLastStepButton, row.steps);
}
