// The valve labels and the Svrl step buttons. A click on the label of valve
// 1 to 6 switches that valve to the opposite of its last reported state;
// one valve command is pending at a time (ValveChEvent), until its
// confirmation or the eleventh measurement reply after it. The labels of
// valves 7 and 8 carry no command. A step button queues one step per click.
#pragma once
#include <cstdint>

#include "panels/command_context.h"

// The valve number 1..8 of a valve label; 0 for any other control.
int ValveOfLabel(int control);

// Valve 1..6: opens the pending command and queues WriteValve (255 to switch
// it on, 0 to switch it off); does nothing while a command is pending, and
// for any other valve number.
void ToggleValve(CommandContext& context, int valve);

enum class SvrlStep : std::uint8_t { Up, Down };

// "Svrl + 1" / "Svrl - 1": queues SvrlStepUp / SvrlStepDown.
void StepSvrl(CommandContext& context, SvrlStep step);
