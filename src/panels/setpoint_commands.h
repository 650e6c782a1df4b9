// "Изменить" and "Ввести" of the three setpoint groups. "Изменить" opens a
// pending change that holds the group's read-backs back; "Ввести" queues the
// group's write with the fields' stored texts of that moment. The pending
// change ends with the write's confirmation (or a confirmed mode change), a
// second "Изменить", mode 0, or the end of the link or the session.
#pragma once
#include <cstdint>

#include "link/request_kind.h"
#include "link/signal_flag.h"
#include "panels/command_context.h"
#include "panels/panel_shared.h"
#include "panels/shared_signals.h"

enum class SetpointGroup : std::uint8_t { Pa, Qa, Qm };
constexpr int kSetpointGroupCount = 3;

// "Изменить": opens the group's editing (fields and "Ввести" enabled) under
// a new change number, or cancels it (both disabled; the queued write, if
// any, is still sent, and its confirmation ends nothing).
void ToggleSetpointEdit(CommandContext& context, SetpointGroup group);
// "Ввести": queues the group's write with the edit's change number and
// disables its fields and "Ввести"; the pending change stays until the
// controller confirms. Refused, with the field named in the status bar, while
// a field of the group shows a text that is not its StoredText.
void SubmitSetpoints(CommandContext& context, SetpointGroup group);

// The group's pending change and its number.
SignalFlag& PendingChangeOf(SharedSignals& signals, SetpointGroup group);
std::atomic<std::uint32_t>& ChangeNumberOf(PendingChangeNumbers& numbers, SetpointGroup group);
// The group whose write `kind` is; false for any other kind.
bool SetpointGroupOfWrite(RequestKind kind, SetpointGroup* group);
// Ends the group's edit as a sent write does: no longer pending, its fields
// and "Ввести" disabled (interface thread).
void EndSetpointEdit(Controls& controls, SharedSignals& signals, SetpointGroup group);
