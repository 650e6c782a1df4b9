#include "win32/poll_thread_runner_win32.h"

#include "link/request_catalogue.h"
#include "link/serial_device.h"

namespace {
constexpr DWORD kStopMarginMs = 1000;
}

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

bool PollThreadRunner::Stop(StopSignal& stop, LinkHandle& link) {
  if (thread_ == nullptr || ended_) return true;
  stop.RequestStop();
  link.Release();  // ends a read or write in progress at once
  ended_ = WaitForEnd(StopWaitMs());
  return ended_;
}

DWORD PollThreadRunner::StopWaitMs() {
  std::uint32_t longestReply = 0;
  for (int code = 1; code <= kRequestKindCount; ++code) {
    const std::uint32_t length = ExpectedReplyLength(static_cast<RequestKind>(code));
    if (length > longestReply) longestReply = length;
  }
  const LinkTimeouts timeouts;
  return timeouts.readTotalMultiplier * longestReply + timeouts.readTotalConstant + kStopMarginMs;
}

bool PollThreadRunner::WaitForEnd(DWORD timeoutMs) {
  DWORD waited = 0;
  while (waited < timeoutMs) {
    const DWORD before = GetTickCount();
    const DWORD result =
        MsgWaitForMultipleObjects(1, &thread_, FALSE, timeoutMs - waited, QS_SENDMESSAGE);
    if (result == WAIT_OBJECT_0) return true;
    if (result != WAIT_OBJECT_0 + 1) return false;  // time-out or failure
    waited += GetTickCount() - before;
    // A call sent by the poll thread: peeking with PM_QS_SENDMESSAGE carries
    // out the sent messages only, nothing from the posted queue. The thread
    // waits while its call runs (a message box may stay for long), so that
    // time is not counted.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  return WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0;
}

void PollThreadRunner::ReleaseHandle() {
  HANDLE thread = thread_;
  thread_ = nullptr;
  if (thread != nullptr) CloseHandle(thread);
}
