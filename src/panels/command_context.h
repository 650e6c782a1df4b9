// What the operator's commands work on: the controls, the shared signals and
// bytes, and the request queue with the sources its values are taken from.
// Every command runs on the interface thread.
#pragma once
#include "link/request_queue.h"
#include "link/signal_flag.h"
#include "panels/entry_fields.h"
#include "panels/panel_shared.h"
#include "panels/shared_signals.h"
#include "screen/controls.h"

struct CommandContext {
  Controls& controls;
  SharedSignals& signals;
  RequestQueue& queue;
  const CommandSources& sources;
  PanelShared& panel;
};
