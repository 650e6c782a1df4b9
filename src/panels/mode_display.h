// The mode display of the measurement replies: the pushed mode button, the
// message line's mode text and the operator controls that each control mode
// offers. Manual control (1) offers the valves and not the Svrl steps, step
// control (2) the steps and not the valves, the automatic modes (3 to 5)
// neither; the regulator's own manual state (0) offers nothing and ends the
// pending setpoint changes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "link/signal_flag.h"
#include "panels/shared_signals.h"
#include "screen/controls.h"

// Mode codes 0..5; codes above change nothing in the display.
constexpr std::uint8_t kShownModeCount = 6;

// The mode button (60..64) that mode `mode` (0..5) pushes in.
int PushedModeButton(std::uint8_t mode);

// The message line's text of mode `mode` (0..5), with `stepPercent` in mode
// 2, or the mode's name alone where the percentage is not known (< 0).
// False (and an empty text) for the codes above.
bool FormatModeText(std::uint8_t mode, int stepPercent, char* buffer, std::size_t capacity);

// Shows mode `mode` unless the operator's mode change is pending
// (RegimeChEvent) or the code is 6 or above; then the buttons, the message
// line and the enabled controls stay as they are. `stepPercent` is shown in
// mode 2. Runs on the interface thread (inside the reply's step).
void ShowMode(Controls& controls, SharedSignals& signals, std::uint8_t mode,
              std::uint8_t stepPercent);
