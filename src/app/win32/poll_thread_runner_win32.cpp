/*
 * Runs the poll loop on its own thread and ends it within a bounded wait. Stop asks for the end,
 * releases the link, then waits while still serving calls sent by the poll thread, since a plain
 * wait could leave both threads blocked on each other. After a false from Stop it may be called
 * again.
 */
#include "app/win32/poll_thread_runner_win32.h"

DWORD WINAPI PollThreadRunner::ThreadMain(LPVOID context) {
  RunPollThread(*static_cast<PollThreadContext*>(context));
  return 0;
}

bool PollThreadRunner::Start(PollThreadContext& context) {
  DWORD threadId = 0;
  thread_ = CreateThread(nullptr, 0, &PollThreadRunner::ThreadMain, &context, 0, &threadId);
  ended_ = false;
  return thread_ != nullptr;
}

bool PollThreadRunner::Stop(ThreadPauses& pauses, LinkHandle& link) {
  if (thread_ == nullptr || ended_) return true;
  pauses.RequestStop();
  link.Release();
  ended_ = WaitForEnd(kStopWaitMs);
  return ended_;
}

bool PollThreadRunner::WaitForEnd(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    const DWORD elapsed = GetTickCount() - start;
    const DWORD left = elapsed < timeoutMs ? timeoutMs - elapsed : 0;
    const DWORD result = MsgWaitForMultipleObjects(1, &thread_, FALSE, left, QS_SENDMESSAGE);
    if (result == WAIT_OBJECT_0) return true;
    if (result != WAIT_OBJECT_0 + 1) return false;  // time-out or failure
    // A call sent by the poll thread: peeking with PM_QS_SENDMESSAGE carries
    // out the sent messages only, nothing from the posted queue.
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    // Ends the loop once time is up, even if calls keep arriving.
    if (left == 0) return WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0;
  }
}

void PollThreadRunner::ReleaseHandle() {
  HANDLE thread = thread_;
  // Cleared before closing, so a second call closes nothing.
  thread_ = nullptr;
  if (thread != nullptr) CloseHandle(thread);
}
