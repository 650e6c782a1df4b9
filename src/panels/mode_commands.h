// The five mode buttons. A press sets RegimeChEvent, which holds the mode
// display back until the controller confirms the change, moves the pushed-in
// look to the pressed button (the buttons' only state) and queues
// WriteRegime with the button's mode code.
#pragma once
#include <cstdint>

#include "panels/command_context.h"

// The mode code that a mode button writes: "QM" 5, "QA" 4, "PA" 3, "ШУ" 2,
// "РУ" 1; 0 for any other control.
std::uint8_t ModeCodeOfButton(int control);

// `code` 1..5, as ModeCodeOfButton gives it.
void SelectMode(CommandContext& context, std::uint8_t code);
