#include "app/reply_handlers.h"

#include "app/terminal.h"
#include "link/measurement_replies.h"
#include "panels/measurements_view.h"

namespace {

// Decoded here on the poll thread; shown by the interface thread in one step.
void HandleMeasurements(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length) {
  Measurements values;
  if (!DecodeMeasurements(reply, length, &values)) return;
  LiveViewContext& view = terminal.LiveView();
  auto step = [&] { PresentMeasurements(view, values); };
  view.controls.RunAsOneStep(step);
}

void HandlePowerStatus(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length) {
  PowerStatus status;
  if (!DecodePowerStatus(reply, length, &status)) return;
  LiveViewContext& view = terminal.LiveView();
  auto step = [&] { PresentPowerStatus(view, status); };
  view.controls.RunAsOneStep(step);
}

struct ReplyRow {
  RequestKind kind;
  ReplyHandler handler;
};

// One row per kind that has a handler; a kind without a row needs none.
constexpr ReplyRow kReplyHandlers[] = {
    {RequestKind::ReadMeasurements, &HandleMeasurements},
    {RequestKind::ReadPowerStatus, &HandlePowerStatus},
};

}  // namespace

ReplyHandler ReplyHandlerFor(RequestKind kind) {
  for (const ReplyRow& row : kReplyHandlers) {
    if (row.kind == kind) return row.handler;
  }
  return nullptr;
}
