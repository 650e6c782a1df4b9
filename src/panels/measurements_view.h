// The live view: what a measurement or power-status reply shows. Each
// function is the whole presentation of one decoded reply; the reply handler
// runs it on the interface thread as one step (Controls::RunAsOneStep), so
// the poll thread waits once per reply and the steps take effect in order.
#pragma once
#include <cstdint>

#include "link/measurement_replies.h"
#include "link/signal_flag.h"
#include "panels/panel_shared.h"
#include "panels/shared_signals.h"
#include "panels/tone.h"
#include "screen/controls.h"

struct LiveViewContext {
  Controls& controls;
  SharedSignals& signals;
  PanelShared& shared;
  Tone& tone;
};

// A valve command lasts at most this many measurement replies when its
// confirmation never comes.
constexpr std::uint8_t kValveCommandReplies = 11;
// Failure codes 1..26 blink the failure indicator and sound the tone; codes
// 27..255 only show their text.
constexpr std::uint8_t kLastBlinkingFailure = 26;

// The values, the failure code and its indicator, the valve states, the
// count that ends a valve command, the battery and the mode display.
void PresentMeasurements(LiveViewContext& view, const Measurements& values);
// The mains-power blink phase and its indicator.
void PresentPowerStatus(LiveViewContext& view, const PowerStatus& status);
