#include "app/reply_handlers.h"

#include "app/terminal.h"
#include "link/measurement_replies.h"
#include "link/setpoint_replies.h"
#include "panels/measurements_view.h"
#include "panels/read_backs.h"

namespace {

// Runs `present` as one step of the interface thread, if the reply's session
// and link are still current when the step runs: the test and what it
// guards cannot be split by the operator's end of the session or of the link.
template <typename Present>
void PresentIfCurrent(Terminal& terminal, Controls& controls, const ReplyOrigin& origin,
                      Present present) {
  auto step = [&] {
    if (terminal.ReplyIsCurrent(origin)) present();
  };
  controls.RunAsOneStep(step);
}

// Decoded here on the poll thread; handed to the trends and the session
// record (which never wait), then shown by the interface thread in one step.
void HandleMeasurements(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length,
                        const ReplyOrigin& origin) {
  Measurements values;
  if (!DecodeMeasurements(reply, length, &values)) return;
  terminal.Recorder().Measured(values);
  LiveViewContext& view = terminal.LiveView();
  PresentIfCurrent(terminal, view.controls, origin, [&] { PresentMeasurements(view, values); });
}

void HandlePowerStatus(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length,
                       const ReplyOrigin& origin) {
  PowerStatus status;
  if (!DecodePowerStatus(reply, length, &status)) return;
  terminal.Recorder().PowerStatusRead(status.input);
  LiveViewContext& view = terminal.LiveView();
  PresentIfCurrent(terminal, view.controls, origin, [&] { PresentPowerStatus(view, status); });
}

// Decodes on the poll thread, then presents in one step of the interface
// thread: one cross-thread round trip per reply.
template <typename Value, typename Present>
void DecodeAndPresent(Terminal& terminal, const ReplyOrigin& origin, bool decoded,
                      const Value& value, Present present) {
  if (!decoded) return;
  ReadBackContext& context = terminal.ReadBacks();
  PresentIfCurrent(terminal, context.controls, origin, [&] { present(context, value); });
}

void ReadRefsReply(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length,
                   const ReplyOrigin& origin) {
  SetpointRefs refs;
  DecodeAndPresent(terminal, origin, DecodeRefs(reply, length, &refs), refs, PresentRefs);
}

void ReadParametersReply(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length,
                         const ReplyOrigin& origin) {
  RegulatorParameters parameters;
  DecodeAndPresent(terminal, origin, DecodeParameters(reply, length, &parameters), parameters,
                   PresentParameters);
}

void ReadFilterSettingsReply(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length,
                             const ReplyOrigin& origin) {
  FilterSettings settings;
  DecodeAndPresent(terminal, origin, DecodeFilterSettings(reply, length, &settings), settings,
                   PresentFilterSettings);
}

void WriteFilterSwitchEcho(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length,
                           const ReplyOrigin& origin) {
  std::uint8_t value = 0;
  DecodeAndPresent(terminal, origin, DecodeFilterSwitchEcho(reply, length, &value), value,
                   PresentFilterSwitch);
}

// A confirmation: one step that ends the change it carries.
template <typename Confirm>
void ConfirmIfCurrent(Terminal& terminal, const ReplyOrigin& origin, Confirm confirm) {
  ReadBackContext& context = terminal.ReadBacks();
  PresentIfCurrent(terminal, context.controls, origin, [&] { confirm(context, origin.change); });
}

template <RequestKind kind>
void WriteRefsEcho(Terminal& terminal, const std::uint8_t*, std::uint32_t,
                   const ReplyOrigin& origin) {
  ConfirmIfCurrent(terminal, origin, [](ReadBackContext& context, std::uint32_t change) {
    ConfirmSetpointWrite(context, kind, change);
  });
}

void WriteRegimeEcho(Terminal& terminal, const std::uint8_t*, std::uint32_t,
                     const ReplyOrigin& origin) {
  ConfirmIfCurrent(terminal, origin, ConfirmRegimeWrite);
}

void WriteValveEcho(Terminal& terminal, const std::uint8_t*, std::uint32_t,
                    const ReplyOrigin& origin) {
  ConfirmIfCurrent(terminal, origin, ConfirmValveWrite);
}

void WriteParametersEcho(Terminal& terminal, const std::uint8_t*, std::uint32_t,
                         const ReplyOrigin& origin) {
  ConfirmIfCurrent(terminal, origin, ConfirmParametersWrite);
}

// The box once per completed pair of WriteParameters and WriteFilterSettings;
// the poll thread waits in it until the operator has closed it.
void WriteFilterSettingsEcho(Terminal& terminal, const std::uint8_t*, std::uint32_t,
                             const ReplyOrigin& origin) {
  ConfirmIfCurrent(terminal, origin, [](ReadBackContext& context, std::uint32_t change) {
    if (ConfirmFilterSettingsWrite(context, change)) ShowParametersSet(context.controls);
  });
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
