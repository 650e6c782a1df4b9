// The poll thread as a system thread: started once at the main window's
// creation, stopped in order at its destruction.
#pragma once
#include <windows.h>

#include "app/poll_thread_starter.h"
#include "link/link_handle.h"
#include "link/poll_thread.h"
#include "link/stop_signal.h"

class PollThreadRunner final : public PollThreadStarter {
 public:
  PollThreadRunner() = default;
  ~PollThreadRunner() override { ReleaseHandle(); }
  PollThreadRunner(const PollThreadRunner&) = delete;
  PollThreadRunner& operator=(const PollThreadRunner&) = delete;

  // CreateThread running RunPollThread(context); false when it cannot start.
  bool Start(PollThreadContext& context) override;

  // Interface thread: asks the thread to end at its next pause, releases the
  // link so that a read in progress ends at once, and waits for the end while
  // it carries out the calls that the thread sends to this thread's windows
  // meanwhile (the thread may be inside one). True when the thread has ended
  // or was never started; false when it is still running after StopWaitMs.
  bool Stop(StopSignal& stop, LinkHandle& link) override;

  void ReleaseHandle() override;

  // How long Stop waits at most: the longest read of any request under the
  // link's time-outs and a margin. The overlapped port ends a pending read at
  // the release, so this is only the bound for a driver that does not.
  // Time spent carrying out the thread's calls does not count.
  static DWORD StopWaitMs();

 private:
  static DWORD WINAPI ThreadMain(LPVOID context);
  bool WaitForEnd(DWORD timeoutMs);

  HANDLE thread_ = nullptr;
  bool ended_ = false;
};
