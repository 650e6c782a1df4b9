// "Изменить" and "Ввести" of the three setpoint groups. "Изменить" opens a
// pending change that holds the group's read-backs back; "Ввести" queues the
// group's write with the fields' stored texts of that moment. The pending
// change ends with the write's confirmation (or a confirmed mode change), a
// second "Изменить", mode 0, or the end of the link or the session.
#pragma once
#include <cstdint>

#include "panels/command_context.h"

enum class SetpointGroup : std::uint8_t { Pa, Qa, Qm };

// "Изменить": opens the group's editing (fields and "Ввести" enabled) or
// cancels it (both disabled; the queued write, if any, is still sent).
void ToggleSetpointEdit(CommandContext& context, SetpointGroup group);
// "Ввести": queues the group's write and disables its fields and "Ввести";
// the pending change stays until the controller confirms.
void SubmitSetpoints(CommandContext& context, SetpointGroup group);
