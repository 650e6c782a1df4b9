// The poll thread as the platform runs it: started once at the program's
// start, stopped in order at its end.
#pragma once
#include "link/link_handle.h"
#include "link/poll_thread.h"
#include "link/stop_signal.h"

// The thread that runs RunPollThread: started once, stopped in order.
class PollThreadStarter {
 public:
  virtual ~PollThreadStarter() = default;
  // False when the thread cannot start.
  virtual bool Start(PollThreadContext& context) = 0;
  // Asks the thread to end, releases the link so that a read ends at once,
  // and waits; false when it is still running after the wait.
  virtual bool Stop(StopSignal& stop, LinkHandle& link) = 0;
  virtual void ReleaseHandle() = 0;
};
