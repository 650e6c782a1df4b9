// A shared manual-reset signal used as a boolean: tested without waiting.
#pragma once

class SignalFlag {
 public:
  virtual ~SignalFlag() = default;
  virtual void Set() = 0;
  virtual void Reset() = 0;
  virtual bool IsSet() const = 0;
};

// The nine shared signals, in the order in which the program creates them.
struct SharedSignals {
  SignalFlag& connect;     // ConnectEvent: a link is open
  SignalFlag& remConn;     // RemConnEvent: the remote session is open
  SignalFlag& paRefCh;     // PArefChEvent
  SignalFlag& qaRefCh;     // QArefChEvent
  SignalFlag& qmRefCh;     // QMrefChEvent
  SignalFlag& regimeCh;    // RegimeChEvent
  SignalFlag& valveCh;     // ValveChEvent
  SignalFlag& errF;        // ErrFEvent
  SignalFlag& batF;        // BatFEvent
};
