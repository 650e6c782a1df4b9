/*
 * Writes the controller's values into the entry fields and ends the operator's pending changes
 * when their confirmations arrive. A value is formatted to a fixed-width text and handed to
 * ShowReadBack; a setpoint group is skipped while its signal is set. Confirmations are matched by
 * the change numbers in the shared panel state, which the commands take when they queue a write.
 * The parameters confirmation has to come before the filter-settings one, since the second is
 * checked against what the first left behind.
 */
#include "panels/read_backs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "panels/parameters_panel.h"
#include "panels/setpoint_commands.h"
#include "panels/value_formats.h"
#include "screen/control_indices.h"
#include "screen/texts.h"

// NaN and the infinities are caught before the numeric formatting, so their texts get no zero
// padding. An ordinary 3.5 with width 5 and precision 2 becomes "03.50".
void FormatFixed(float value, int width, int precision, char out[kStoredTextCapacity]) {
  if (std::isnan(value)) {
    std::snprintf(out, kStoredTextCapacity, "nan");
  } else if (std::isinf(value)) {
    std::snprintf(out, kStoredTextCapacity, value < 0 ? "-inf" : "inf");
  } else {
    static_assert(kValueTextCapacity <= kStoredTextCapacity, "a value text fits a stored text");
    // Copies the whole fixed-size buffer, not just up to the terminator, so the assertion above is
    // what keeps the copy inside `out`. `out` is a pointer here, so sizeof would not give its
    // capacity.
    std::memcpy(out, FixedText(value, width, precision).text, kValueTextCapacity);
  }
}

void FormatUnsigned(std::uint16_t value, int width, char out[kStoredTextCapacity]) {
  // With width 3, 7 becomes "007" and 1234 stays "1234".
  std::snprintf(out, kStoredTextCapacity, "%0*u", width, static_cast<unsigned>(value));
}

namespace {

void ShowFixed(ReadBackContext& context, int field, float value, int width, int precision) {
  char text[kStoredTextCapacity];
  FormatFixed(value, width, precision, text);
  ShowReadBack(context.fields, field, text);
}

void ShowUnsigned(ReadBackContext& context, int field, std::uint16_t value, int width) {
  char text[kStoredTextCapacity];
  FormatUnsigned(value, width, text);
  ShowReadBack(context.fields, field, text);
}

// Setpoint pressures "xx.xx", flows "xxxx.x".
void ShowPressure(ReadBackContext& context, int field, float value) {
  ShowFixed(context, field, value, 5, 2);
}
// The width counts the point and the decimals: 12.5 becomes "0012.5".
void ShowFlow(ReadBackContext& context, int field, float value) {
  ShowFixed(context, field, value, 6, 1);
}

// The parameters panel over the main view: the main-view parts it covers go.
void OpenParametersPanel(Controls& controls) {
  ShowMainViewUnderPanel(controls, false);
  controls.ShowRange(ctl::kFirstParametersPanel, ctl::kLastParametersPanel, true);
  controls.ShowRange(ctl::kFirstFilterSetting, ctl::kLastFilterSetting, true);
}

}  // namespace

void PresentRefs(ReadBackContext& context, const SetpointRefs& refs) {
  // Each group is tested by itself, so an open edit in one keeps the operator's typing there while
  // the other two still follow the controller.
  if (!context.signals.paRefCh.IsSet()) {
    ShowPressure(context, ctl::kPaUpperField, refs.paUpper);
    ShowPressure(context, ctl::kPaLowerField, refs.paLower);
  }
  if (!context.signals.qaRefCh.IsSet()) {
    ShowPressure(context, ctl::kQaUpperField, refs.qaUpper);
    ShowPressure(context, ctl::kQaLowerField, refs.qaLower);
    ShowFlow(context, ctl::kQaFlowField, refs.qaFlow);
  }
  if (!context.signals.qmRefCh.IsSet()) {
    ShowPressure(context, ctl::kQmUpperField, refs.qmUpper);
    ShowPressure(context, ctl::kQmLower1Field, refs.qmLower1);
    ShowPressure(context, ctl::kQmLower2Field, refs.qmLower2);
    ShowFlow(context, ctl::kQmFlowField, refs.qmFlow);
  }
}

void PresentParameters(ReadBackContext& context, const RegulatorParameters& parameters) {
  ShowFixed(context, ctl::kP2MaxField, parameters.p2Max, 5, 2);
  ShowFixed(context, ctl::kP2MinField, parameters.p2Min, 5, 2);
  ShowFixed(context, ctl::kDeltaPField, parameters.deltaP, 5, 2);
  ShowFixed(context, ctl::kValveAreaField, parameters.valve1Area, 8, 2);
  ShowFixed(context, ctl::kForcedModeField, parameters.forcedModeD, 4, 2);
  ShowUnsigned(context, ctl::kPressurePeriodField, parameters.pressurePeriod, 5);
  ShowUnsigned(context, ctl::kFlowPeriodField, parameters.flowPeriod, 5);
  ShowUnsigned(context, ctl::kFailureDelayField, parameters.failureDelay, 5);
  ShowUnsigned(context, ctl::kDeltaGField, parameters.deltaG, 3);
  ShowUnsigned(context, ctl::kP1RangeField, parameters.p1Range, 2);
  ShowUnsigned(context, ctl::kP2RangeField, parameters.p2Range, 2);
  ShowUnsigned(context, ctl::kValve7WeightField, parameters.valve7Weight, 3);
  ShowUnsigned(context, ctl::kValve8WeightField, parameters.valve8Weight, 3);
  // Done before the session-start test, so the button and its next value are right even when the
  // panel stays closed.
  PresentFilterSwitch(context, parameters.filterSwitch);
  // The exchange reads and clears the flag in one step, so it holds back one opening; the next
  // reply opens the panel.
  if (context.sessionStartRead.exchange(false)) return;
  OpenParametersPanel(context.controls);
}

void PresentFilterSettings(ReadBackContext& context, const FilterSettings& settings) {
  ShowUnsigned(context, ctl::kFilterSequenceField, settings.sequence, 2);
  ShowUnsigned(context, ctl::kFilterTimeField, settings.time, 1);
  ShowUnsigned(context, ctl::kPtimeDivisorField, settings.ptimeDivisor, 2);
  // Precision 0 leaves out the point as well: 250 becomes "000250".
  ShowFixed(context, ctl::kFilterFactorField, settings.factor, 6, 0);
}

void PresentFilterSwitch(ReadBackContext& context, std::uint8_t value) {
  const bool on = value != 0;
  // Stores the opposite of the present state, ready for the next press: a reported 1 counts as on,
  // so 00h is stored and the button offers switching off.
  context.panel.filterSwitchValue.store(on ? 0x00 : 0xFF);
  context.controls.SetText(ctl::kFilterButton,
                           on ? texts::kFilterSwitchOff : texts::kFilterSwitchOn);
}

namespace {

bool Confirms(std::uint32_t pending, std::uint32_t change) {
  return change == pending;
}

// The edit was opened before the mode change `change` was asked for.
bool OpenedBefore(std::uint32_t edit, std::uint32_t change) {
  // The signed difference keeps the order right when the counter wraps, as long as the numbers lie
  // less than 2^31 apart: edit FFFFFFFEh against change 2 gives -4, so the edit is older. Equal
  // numbers give 0, not older.
  return static_cast<std::int32_t>(edit - change) < 0;
}

}  // namespace

void ConfirmSetpointWrite(ReadBackContext& context, RequestKind kind, std::uint32_t change) {
  SetpointGroup group;
  // `group` has no value until this call succeeds, so nothing may read it before the return.
  if (!SetpointGroupOfWrite(kind, &group)) return;
  // A matching number alone does not prove that the change is pending: ShowMode resets these
  // signals without touching the numbers.
  if (!PendingChangeOf(context.signals, group).IsSet()) return;
  if (!Confirms(ChangeNumberOf(context.panel.changes, group).load(), change)) return;
  EndSetpointEdit(context.controls, context.signals, group);
}

void ConfirmRegimeWrite(ReadBackContext& context, std::uint32_t change) {
  PendingChangeNumbers& numbers = context.panel.changes;
  if (!context.signals.regimeCh.IsSet() || !Confirms(numbers.regime.load(), change)) return;
  context.signals.regimeCh.Reset();
  for (int g = 0; g < kSetpointGroupCount; ++g) {
    const auto group = static_cast<SetpointGroup>(g);
    if (!PendingChangeOf(context.signals, group).IsSet()) continue;
    // With edits numbered 7 and 9 and a mode change numbered 8, edit 7 ends and edit 9 stays open.
    if (!OpenedBefore(ChangeNumberOf(numbers, group).load(), change)) continue;
    EndSetpointEdit(context.controls, context.signals, group);
  }
}

void ConfirmValveWrite(ReadBackContext& context, std::uint32_t change) {
  // The reply count in CountValveCommandAge may have ended this command already; the reset then
  // finds the signal clear and changes nothing.
  if (!Confirms(context.panel.changes.valve.load(), change)) return;
  context.signals.valveCh.Reset();
}

void ConfirmParametersWrite(ReadBackContext& context, std::uint32_t change) {
  // A later confirmation overwrites the number, so the filter confirmation of an earlier press no
  // longer matches.
  context.panel.parametersWritten = true;
  context.panel.parametersWrittenChange = change;
}

bool ConfirmFilterSettingsWrite(ReadBackContext& context, std::uint32_t change) {
  PanelShared& panel = context.panel;
  if (!panel.parametersWritten) return false;
  const std::uint32_t written = panel.parametersWrittenChange;
  // A mismatch leaves the remembered confirmation in place: with 12 remembered, an echo of 11
  // gives false and 12 can still complete its pair.
  if (change != written) return false;
  panel.parametersWritten = false;
  return true;
}

void ShowParametersSet(Controls& controls) {
  controls.ShowMessageBox(texts::kInformationTitle, texts::kParametersWritten,
                          MessageBoxKind::Information);
}
