// Presenting the read-backs of the setpoints, the regulator parameters and
// the input-filter settings, and the write confirmations. Each function runs
// on the interface thread (inside the reply handler's one step).
#pragma once
#include <atomic>
#include <cstdint>

#include "link/request_kind.h"
#include "link/session_number.h"
#include "link/setpoint_replies.h"
#include "link/signal_flag.h"
#include "panels/entry_fields.h"
#include "panels/panel_shared.h"
#include "panels/shared_signals.h"
#include "screen/controls.h"

struct ReadBackContext {
  Controls& controls;
  SharedSignals& signals;
  EntryFieldContext& fields;
  PanelShared& panel;
  // Set by the session start just before it queues ReadParameters: the next
  // ReadParameters reply only fills the fields.
  std::atomic<bool>& sessionStartRead;
};

// The texts of the read-backs: "%0*.*f" and "%0*u" with the field's width
// (a width pads with leading zeros and never cuts). NaN and the infinities
// are written "nan", "inf" and "-inf" on every platform.
void FormatFixed(float value, int width, int precision, char out[kStoredTextCapacity]);
void FormatUnsigned(std::uint16_t value, int width, char out[kStoredTextCapacity]);

// The nine setpoint fields, group by group, each group only while no change
// of it is pending.
void PresentRefs(ReadBackContext& context, const SetpointRefs& refs);
// The parameter fields and the filter switch; then, unless this is the read
// of a session start, the parameters panel opens over the main view.
void PresentParameters(ReadBackContext& context, const RegulatorParameters& parameters);
void PresentFilterSettings(ReadBackContext& context, const FilterSettings& settings);
// The filter switch as the controller has it (0 off): the value and the
// button text of the next press.
void PresentFilterSwitch(ReadBackContext& context, std::uint8_t value);

// A confirmation ends only the change it confirms: the one whose number it
// carries (`change`), and only while that change is still pending.

// WritePaRefs, WriteQaRefs and WriteQmRefs (`kind`): the group's edit ends as
// if it had been sent (no longer pending, fields and "Ввести" disabled). Any
// other kind does nothing.
void ConfirmSetpointWrite(ReadBackContext& context, RequestKind kind, std::uint32_t change);
// WriteRegime: the mode change ends, and with it every setpoint edit opened
// before that mode change, each as if it had been sent.
void ConfirmRegimeWrite(ReadBackContext& context, std::uint32_t change);
// WriteValve.
void ConfirmValveWrite(ReadBackContext& context, std::uint32_t change);
// WriteParameters: remembered for the WriteFilterSettings of the same press.
void ConfirmParametersWrite(ReadBackContext& context, std::uint32_t change);
// WriteFilterSettings: true (once) when it completes the pair of the
// WriteParameters confirmed last, and the box is to be shown.
bool ConfirmFilterSettingsWrite(ReadBackContext& context, std::uint32_t change);
// "Установка выполнена.", modal, owned by the main window.
void ShowParametersSet(Controls& controls);
