// A shared manual-reset signal used as a boolean: tested without waiting.
#pragma once

class SignalFlag {
 public:
  virtual ~SignalFlag() = default;
  virtual void Set() = 0;
  virtual void Reset() = 0;
  virtual bool IsSet() const = 0;
};

// The two signals of the link's state.
struct LinkSignals {
  SignalFlag& connect;  // ConnectEvent: a link is open
  SignalFlag& remConn;  // RemConnEvent: the remote session is open
};
