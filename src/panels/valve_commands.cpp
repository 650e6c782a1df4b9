#include "panels/valve_commands.h"

#include <mutex>

#include "screen/control_indices.h"

namespace {

constexpr int kFirstCommandedValve = 1;
constexpr int kLastCommandedValve = 6;
constexpr std::uint8_t kCoilOn = 255;
constexpr std::uint8_t kCoilOff = 0;

}  // namespace

int ValveOfLabel(int control) {
  const int valve = control - ctl::kFirstValveLabel + 1;
  return valve >= 1 && valve <= ctl::kValveLabelCount ? valve : 0;
}

void ToggleValve(CommandContext& context, int valve) {
  if (valve < kFirstCommandedValve || valve > kLastCommandedValve) return;
  PanelShared& panel = context.panel;
  const auto bit = static_cast<std::uint8_t>(1u << (valve - 1));
  std::uint32_t change = 0;
  {
    // The poll thread counts the replies and may end the command under the
    // same guard: the test, the new age and the new command are one step.
    std::lock_guard<std::mutex> guard(panel.valveGuard);
    if (context.signals.valveCh.IsSet()) return;
    panel.valveCommandAge.store(0);
    change = panel.changes.Begin(panel.changes.valve);
    context.signals.valveCh.Set();
    panel.commandedValveBit.store(bit);
  }
  // The state as the last measurement reply showed it.
  const bool on = (panel.valveStateBits.load() & bit) != 0;
  EnqueueChange(context.queue, context.sources, RequestKind::WriteValve,
                static_cast<std::uint8_t>(valve), on ? kCoilOff : kCoilOn, change);
}

void StepSvrl(CommandContext& context, SvrlStep step) {
  EnqueueChange(context.queue, context.sources,
                step == SvrlStep::Up ? RequestKind::SvrlStepUp : RequestKind::SvrlStepDown, 0, 0,
                context.panel.changes.Next());
}
