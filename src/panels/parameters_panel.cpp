/*
 * Turns presses of the panel's buttons into queued requests and switches between the panel and the
 * main view. Requests leave through the context's queue; the replies are presented by
 * read_backs.cpp, which also opens the panel. ShowMainViewUnderPanel serves both directions:
 * closing passes true, opening false.
 */
#include "panels/parameters_panel.h"

#include "panels/send_check.h"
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

// Both writes, or neither: a parameter or filter field that shows no value
// of its own refuses the pair. They carry one change number, so that the box
// follows the pair of one press.
void WriteAllParameters(CommandContext& context) {
  // The check stops at the first range that fails, so a bad parameter field is named before a bad
  // filter field. It runs before Begin, so a refused press leaves the number of the last change in
  // place.
  if (!FieldsSendable(context, ctl::kPressurePeriodField, ctl::kValve8WeightField) ||
      !FieldsSendable(context, ctl::kFirstFilterSetting, ctl::kLastFilterSetting)) {
    return;
  }
  const std::uint32_t change = context.panel.changes.Begin(context.panel.changes.parameters);
  EnqueueChange(context.queue, context.sources, RequestKind::WriteParameters, 0, 0, change);
  EnqueueChange(context.queue, context.sources, RequestKind::WriteFilterSettings, 0, 0, change);
}

void ToggleFilter(CommandContext& context) {
  // The press itself leaves filterSwitchValue alone; PresentFilterSwitch sets it, so two presses
  // before that queue the same value twice.
  EnqueueChange(context.queue, context.sources, RequestKind::WriteFilterSwitch,
                context.panel.filterSwitchValue.load(), 0, context.panel.changes.Next());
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
