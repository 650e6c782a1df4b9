// The nine shared signals, in the order in which the program creates them:
// the link's two, then the panels' flags of pending changes and of the
// failure and mains phases.
#pragma once
#include "link/signal_flag.h"

struct SharedSignals {
  SignalFlag& connect;   // ConnectEvent: a link is open
  SignalFlag& remConn;   // RemConnEvent: the remote session is open
  SignalFlag& paRefCh;   // PArefChEvent
  SignalFlag& qaRefCh;   // QArefChEvent
  SignalFlag& qmRefCh;   // QMrefChEvent
  SignalFlag& regimeCh;  // RegimeChEvent
  SignalFlag& valveCh;   // ValveChEvent
  SignalFlag& errF;      // ErrFEvent
  SignalFlag& batF;      // BatFEvent

  // The link's two, for the poll thread and the periodic poll.
  operator LinkSignals() const { return {connect, remConn}; }
};
