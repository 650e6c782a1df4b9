#include "app/reply_handlers.h"

#include "app/terminal.h"
#include "link/measurement_replies.h"
#include "link/setpoint_replies.h"
#include "panels/measurements_view.h"
#include "panels/read_backs.h"

namespace {

// Decoded here on the poll thread; handed to the trends and the session
// record (which never wait), then shown by the interface thread in one step.
void HandleMeasurements(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length) {
  Measurements values;
  if (!DecodeMeasurements(reply, length, &values)) return;
  terminal.Recorder().Measured(values);
  LiveViewContext& view = terminal.LiveView();
  auto step = [&] { PresentMeasurements(view, values); };
  view.controls.RunAsOneStep(step);
}

void HandlePowerStatus(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length) {
  PowerStatus status;
  if (!DecodePowerStatus(reply, length, &status)) return;
  terminal.Recorder().PowerStatusRead(status.input);
  LiveViewContext& view = terminal.LiveView();
  auto step = [&] { PresentPowerStatus(view, status); };
  view.controls.RunAsOneStep(step);
}

// Decodes on the poll thread, then presents in one step of the interface
// thread: one cross-thread round trip per reply.
template <typename Value, typename Present>
void DecodeAndPresent(Terminal& terminal, bool decoded, const Value& value, Present present) {
  if (!decoded) return;
  ReadBackContext& context = terminal.ReadBacks();
  auto step = [&] { present(context, value); };
  context.controls.RunAsOneStep(step);
}

void ReadRefsReply(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length) {
  SetpointRefs refs;
  DecodeAndPresent(terminal, DecodeRefs(reply, length, &refs), refs, PresentRefs);
}

void ReadParametersReply(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length) {
  RegulatorParameters parameters;
  DecodeAndPresent(terminal, DecodeParameters(reply, length, &parameters), parameters,
                   PresentParameters);
}

void ReadFilterSettingsReply(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length) {
  FilterSettings settings;
  DecodeAndPresent(terminal, DecodeFilterSettings(reply, length, &settings), settings,
                   PresentFilterSettings);
}

void WriteFilterSwitchEcho(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length) {
  std::uint8_t value = 0;
  DecodeAndPresent(terminal, DecodeFilterSwitchEcho(reply, length, &value), value,
                   PresentFilterSwitch);
}

template <RequestKind kind>
void WriteRefsEcho(Terminal& terminal, const std::uint8_t*, std::uint32_t) {
  DecodeAndPresent(terminal, true, kind, ConfirmSetpointWrite);
}

void WriteRegimeEcho(Terminal& terminal, const std::uint8_t*, std::uint32_t) {
  ConfirmRegimeWrite(terminal.ReadBacks().signals);
}

void WriteValveEcho(Terminal& terminal, const std::uint8_t*, std::uint32_t) {
  ConfirmValveWrite(terminal.ReadBacks().signals);
}

void WriteParametersEcho(Terminal& terminal, const std::uint8_t*, std::uint32_t) {
  terminal.ReadBacks().panel.parametersWritten = true;
}

// The box once per completed pair of WriteParameters and WriteFilterSettings;
// the poll thread waits in it until the operator has closed it.
void WriteFilterSettingsEcho(Terminal& terminal, const std::uint8_t*, std::uint32_t) {
  ReadBackContext& context = terminal.ReadBacks();
  if (!context.panel.parametersWritten) return;
  auto step = [&] { ShowParametersSet(context.controls); };
  context.controls.RunAsOneStep(step);
  context.panel.parametersWritten = false;
}

struct ReplyRow {
  RequestKind kind;
  ReplyHandler handler;
};

// One row per kind that has a handler; a kind without a row needs none.
constexpr ReplyRow kReplyHandlers[] = {
    {RequestKind::ReadMeasurements, &HandleMeasurements},
    {RequestKind::ReadPowerStatus, &HandlePowerStatus},
    {RequestKind::WritePaRefs, &WriteRefsEcho<RequestKind::WritePaRefs>},
    {RequestKind::WriteQaRefs, &WriteRefsEcho<RequestKind::WriteQaRefs>},
    {RequestKind::WriteQmRefs, &WriteRefsEcho<RequestKind::WriteQmRefs>},
    {RequestKind::WriteRegime, &WriteRegimeEcho},
    {RequestKind::WriteValve, &WriteValveEcho},
    {RequestKind::ReadRefs, &ReadRefsReply},
    {RequestKind::ReadParameters, &ReadParametersReply},
    {RequestKind::WriteParameters, &WriteParametersEcho},
    {RequestKind::WriteFilterSwitch, &WriteFilterSwitchEcho},
    {RequestKind::ReadFilterSettings, &ReadFilterSettingsReply},
    {RequestKind::WriteFilterSettings, &WriteFilterSettingsEcho},
};

}  // namespace

ReplyHandler ReplyHandlerFor(RequestKind kind) {
  for (const ReplyRow& row : kReplyHandlers) {
    if (row.kind == kind) return row.handler;
  }
  return nullptr;
}
