/*
 * One table of button and code pairs serves both directions: ModeCodeOfButton searches it by
 * control, and SelectMode walks it to push in the button whose code matches and release the
 * others.
 */
#include "panels/mode_commands.h"

#include "screen/control_indices.h"

namespace {

struct ModeButton {
  int control;
  std::uint8_t code;
};

// In the order the buttons are drawn.
constexpr ModeButton kModeButtons[] = {
    {ctl::kQmModeButton, 5},   {ctl::kQaModeButton, 4},     {ctl::kPaModeButton, 3},
    {ctl::kStepModeButton, 2}, {ctl::kManualModeButton, 1},
};

}  // namespace

std::uint8_t ModeCodeOfButton(int control) {
  for (const ModeButton& button : kModeButtons) {
    if (button.control == control) return button.code;
  }
  return 0;
}

void SelectMode(CommandContext& context, std::uint8_t code) {
  // The number is stored and the flag set before the request is queued, so its confirmation finds
  // both in place.
  const std::uint32_t change = context.panel.changes.Begin(context.panel.changes.regime);
  context.signals.regimeCh.Set();
  for (const ModeButton& button : kModeButtons) {
    context.controls.SetPushed(button.control, button.code == code);
  }
  EnqueueChange(context.queue, context.sources, RequestKind::WriteRegime, code, 0, change);
}
