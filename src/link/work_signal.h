// How the poll thread learns that there may be work for it, instead of
// looking every few milliseconds: whatever changes what it waits for (a
// request queued, ConnectEvent set or cleared) notifies, and the thread's
// StopSignal::WaitForWork returns. A notification is kept until the next wait
// takes it, so none is lost between the thread's last look and its wait.
#pragma once

class WorkSignal {
 public:
  virtual ~WorkSignal() = default;
  // Any thread; never blocks.
  virtual void Notify() = 0;
};
