// Presenting the read-backs of the setpoints, the regulator parameters and
// the input-filter settings, and the write confirmations. Each function runs
// on the interface thread (inside the reply handler's one step).
#pragma once
#include <atomic>
#include <cstdint>

#include "link/request_kind.h"
#include "link/setpoint_replies.h"
#include "link/signal_flag.h"
#include "panels/entry_fields.h"
#include "panels/panel_shared.h"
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

// The confirmations of WritePaRefs, WriteQaRefs and WriteQmRefs (`kind`):
// the group's change is no longer pending and its "Ввести" is disabled. Any
// other kind does nothing.
void ConfirmSetpointWrite(ReadBackContext& context, RequestKind kind);
// WriteRegime: the mode change, and with it every setpoint change, ends.
void ConfirmRegimeWrite(SharedSignals& signals);
// WriteValve.
void ConfirmValveWrite(SharedSignals& signals);
// "Установка выполнена.", modal, owned by the main window.
void ShowParametersSet(Controls& controls);
