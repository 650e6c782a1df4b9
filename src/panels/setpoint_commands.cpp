/*
 * Runs the edit cycle of the setpoint groups over one table that maps a group to its fields,
 * button and write kind. Toggling draws a change number, sets the group's flag and unlocks the
 * controls; submitting checks the fields, queues the write under that number and locks the
 * controls. The flag outlives the submit, and EndSetpointEdit or a second toggle clears it.
 */
#include "panels/setpoint_commands.h"

#include "panels/send_check.h"
#include "screen/control_indices.h"

namespace {

struct GroupControls {
  int firstField;
  int lastField;
  int enterButton;
  RequestKind write;
};

// By SetpointGroup.
constexpr GroupControls kGroups[kSetpointGroupCount] = {
    {ctl::kPaUpperField, ctl::kPaLowerField, ctl::kPaEnterButton, RequestKind::WritePaRefs},
    {ctl::kQaUpperField, ctl::kQaFlowField, ctl::kQaEnterButton, RequestKind::WriteQaRefs},
    {ctl::kQmUpperField, ctl::kQmFlowField, ctl::kQmEnterButton, RequestKind::WriteQmRefs},
};

// The enum value is the row index, so the rows must stay in the order of SetpointGroup.
const GroupControls& ControlsOf(SetpointGroup group) {
  return kGroups[static_cast<int>(group)];
}

}  // namespace

SignalFlag& PendingChangeOf(SharedSignals& signals, SetpointGroup group) {
  switch (group) {
    case SetpointGroup::Pa:
      return signals.paRefCh;
    case SetpointGroup::Qa:
      return signals.qaRefCh;
    case SetpointGroup::Qm:
      return signals.qmRefCh;
  }
  return signals.qmRefCh;  // not reached: every group is named above
}

std::atomic<std::uint32_t>& ChangeNumberOf(PendingChangeNumbers& numbers, SetpointGroup group) {
  switch (group) {
    case SetpointGroup::Pa:
      return numbers.pa;
    case SetpointGroup::Qa:
      return numbers.qa;
    case SetpointGroup::Qm:
      return numbers.qm;
  }
  return numbers.qm;  // not reached: every group is named above
}

// Searches the same table the other way, by write kind; *group keeps its old value when nothing
// matches.
bool SetpointGroupOfWrite(RequestKind kind, SetpointGroup* group) {
  for (int g = 0; g < kSetpointGroupCount; ++g) {
    if (kGroups[g].write == kind) {
      *group = static_cast<SetpointGroup>(g);
      return true;
    }
  }
  return false;
}

void EndSetpointEdit(Controls& controls, SharedSignals& signals, SetpointGroup group) {
  const GroupControls& c = ControlsOf(group);
  PendingChangeOf(signals, group).Reset();
  controls.Enable(c.enterButton, false);
  controls.EnableRange(c.firstField, c.lastField, false);
}

void ToggleSetpointEdit(CommandContext& context, SetpointGroup group) {
  const GroupControls& controls = ControlsOf(group);
  SignalFlag& pending = PendingChangeOf(context.signals, group);
  // The flag alone decides the direction: a toggle after a submit that finds it still set cancels
  // rather than opens.
  const bool open = !pending.IsSet();
  if (open) {
    context.panel.changes.Begin(ChangeNumberOf(context.panel.changes, group));
    pending.Set();
  } else {
    pending.Reset();
  }
  context.controls.Enable(controls.enterButton, open);
  context.controls.EnableRange(controls.firstField, controls.lastField, open);
}

void SubmitSetpoints(CommandContext& context, SetpointGroup group) {
  const GroupControls& controls = ControlsOf(group);
  // A refusal leaves flag, number and controls as they are, so the operator can correct the field
  // and submit again.
  if (!FieldsSendable(context, controls.firstField, controls.lastField)) return;
  EnqueueChange(context.queue, context.sources, controls.write, 0, 0,
                ChangeNumberOf(context.panel.changes, group).load());
  context.controls.Enable(controls.enterButton, false);
  context.controls.EnableRange(controls.firstField, controls.lastField, false);
}
