// The operator's pending changes: the three setpoint groups, the mode and the
// valve command, each held in its shared signal until the controller
// confirms it.
#pragma once

#include "link/signal_flag.h"
#include "panels/shared_signals.h"

// Drops every pending change. Run when the link is torn down or the session
// ends: a write whose confirmation never came would otherwise hold its
// read-back (and, for the mode, the enabling of every command) back into the
// next session.
void DropPendingChanges(SharedSignals& signals);
