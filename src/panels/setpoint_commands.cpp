#include "panels/setpoint_commands.h"

#include "screen/control_indices.h"

namespace {

struct GroupControls {
  int firstField;
  int lastField;
  int enterButton;
  RequestKind write;
};

// By SetpointGroup.
constexpr GroupControls kGroups[] = {
    {ctl::kPaUpperField, ctl::kPaLowerField, ctl::kPaEnterButton, RequestKind::WritePaRefs},
    {ctl::kQaUpperField, ctl::kQaFlowField, ctl::kQaEnterButton, RequestKind::WriteQaRefs},
    {ctl::kQmUpperField, ctl::kQmFlowField, ctl::kQmEnterButton, RequestKind::WriteQmRefs},
};

const GroupControls& ControlsOf(SetpointGroup group) {
  return kGroups[static_cast<int>(group)];
}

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

}  // namespace

void ToggleSetpointEdit(CommandContext& context, SetpointGroup group) {
  const GroupControls& controls = ControlsOf(group);
  SignalFlag& pending = PendingChangeOf(context.signals, group);
  const bool open = !pending.IsSet();
  if (open) {
    pending.Set();
  } else {
    pending.Reset();
  }
  context.controls.Enable(controls.enterButton, open);
  context.controls.EnableRange(controls.firstField, controls.lastField, open);
}

void SubmitSetpoints(CommandContext& context, SetpointGroup group) {
  const GroupControls& controls = ControlsOf(group);
  EnqueueRequest(context.queue, context.sources, controls.write, 0, 0);
  context.controls.Enable(controls.enterButton, false);
  context.controls.EnableRange(controls.firstField, controls.lastField, false);
}
