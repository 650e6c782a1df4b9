#include "panels/parameters_panel.h"

#include "screen/control_indices.h"

namespace {

void Enqueue(CommandContext& context, RequestKind kind, std::uint8_t firstArgument = 0) {
  EnqueueRequest(context.queue, context.sources, kind, firstArgument, 0);
}

}  // namespace

void RequestParametersPanel(CommandContext& context) {
  Enqueue(context, RequestKind::ReadParameters);
  Enqueue(context, RequestKind::ReadFilterSettings);
}

void WriteAllParameters(CommandContext& context) {
  Enqueue(context, RequestKind::WriteParameters);
  Enqueue(context, RequestKind::WriteFilterSettings);
}

void ToggleFilter(CommandContext& context) {
  Enqueue(context, RequestKind::WriteFilterSwitch, context.panel.filterSwitchValue.load());
}

void CloseParametersPanel(Controls& controls) {
  controls.ShowRange(ctl::kFirstParametersPanel, ctl::kLastParametersPanel, false);
  controls.ShowRange(ctl::kFirstFilterSetting, ctl::kLastFilterSetting, false);
  ShowMainViewUnderPanel(controls, true);
}

void ShowMainViewUnderPanel(Controls& controls, bool show) {
  controls.ShowRange(ctl::kFirstQaField, ctl::kLastSetpointField, show);
  controls.ShowRange(ctl::kFirstQaButton, ctl::kLastSetpointButton, show);
  controls.ShowRange(ctl::kFirstStepButton, ctl::kLastModeButton, show);
  controls.Show(ctl::kFailureIndicator, show);
  controls.Show(ctl::kMainsIndicator, show);
  controls.ShowRange(ctl::kCalculatedSvrl, ctl::kConnectButton, show);
}
