/*
 * Resets the five pending flags; the change numbers keep their values.
 */
#include "panels/pending_changes.h"

void DropPendingChanges(SharedSignals& signals) {
  signals.regimeCh.Reset();
  signals.valveCh.Reset();
  signals.paRefCh.Reset();
  signals.qaRefCh.Reset();
  signals.qmRefCh.Reset();
}
