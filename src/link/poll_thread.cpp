// The loop of the poll thread and the periodic poll of the PeekTimer tick.
#include "link/poll_thread.h"

#include "link/frame_codec.h"

namespace {

enum class AttemptResult { Succeeded, Failed, Stopped };

// Kinds that may be sent while no remote session is open.
bool PassesSessionGate(RequestKind kind, const SharedSignals& signals) {
  return signals.remConn.IsSet() || kind == RequestKind::RemoteConnect ||
         kind == RequestKind::WritePaRefs;
}

// Under the queue lock: the next request that may be sent now. A request the
// gate refuses empties both rings, itself included.
bool TakeSendableRequest(PollThreadContext& context, TakenRequest& taken) {
  QueueLockGuard guard(context.queue.lock);
  if (!TakeNextRequest(context.queue, taken)) return false;
  if (PassesSessionGate(taken.request.kind, context.signals)) return true;
  FlushRequestsLocked(context.queue);
  return false;
}

void PurgeLink(LinkHandle& link) {
  LinkHandle::Use use(link);
  if (use) use->FlushAndPurge();
}

void WriteFrame(LinkHandle& link, const RequestSlot& request) {
  LinkHandle::Use use(link);
  if (use) use->Write(request.frame, request.frameLength);
}

// A reply of exactly `expected` bytes with a matching checksum. Neither the
// address nor the function code is compared with the request's.
bool ReadValidReply(LinkHandle& link, std::uint32_t expected, std::uint8_t* reply) {
  if (expected > kReplyBufferCapacity) return false;  // no such reply fits the buffer
  std::uint32_t got = 0;
  bool readOk = false;
  {
    LinkHandle::Use use(link);
    readOk = use && use->Read(reply, expected, &got);
  }
  return readOk && got == expected && ReplyChecksumValid(reply, got);
}

// The link this request was taken for is still open. A request that a
// disconnected reset has discarded is never sent, not even on a link that the
// operator has opened again in the meantime.
bool LinkStillServes(PollThreadContext& context, const TakenRequest& taken) {
  return context.signals.connect.IsSet() && !RequestFlushedSince(context.queue, taken);
}

AttemptResult RunAttempt(PollThreadContext& context, const TakenRequest& taken) {
  const RequestSlot& request = taken.request;
  if (!context.pauses.Pause(kBeforeWritePauseMs)) return AttemptResult::Stopped;
  if (!LinkStillServes(context, taken)) return AttemptResult::Failed;
  PurgeLink(context.link);
  if (!LinkStillServes(context, taken)) return AttemptResult::Failed;
  WriteFrame(context.link, request);
  if (!context.pauses.Pause(kBeforeReadPauseMs)) return AttemptResult::Stopped;
  if (!LinkStillServes(context, taken)) return AttemptResult::Failed;
  std::uint8_t reply[kReplyBufferCapacity];
  if (!ReadValidReply(context.link, request.replyLength, reply)) return AttemptResult::Failed;
  // A reset during the read discarded the request: its reply belongs to a
  // link that is gone and must not open a session or touch the panels.
  if (!RequestFlushedSince(context.queue, taken)) {
    context.events.HandleReply(request.kind, reply, request.replyLength);
  }
  return AttemptResult::Succeeded;
}

void HandleFinalFailure(PollThreadContext& context, const TakenRequest& taken) {
  // Discarded by a reset while it was served, and a new link is open since:
  // the request belonged to the old link, whose teardown has already run.
  // Failing it now must not show the new link's address as not available
  // nor tear the new link down.
  if (context.signals.connect.IsSet() && RequestFlushedSince(context.queue, taken)) return;
  if (taken.request.kind == RequestKind::RemoteConnect) {
    context.events.RemoteConnectFailed();  // the link stays open
    CompleteRequest(context.queue, taken);
    return;
  }
  // The controller or the line is gone. The teardown's reset flushes the
  // queue, so the request is not completed.
  context.link.Release();
  context.events.LinkFailed();
}

// False when a stop was asked for while the request was served.
bool ServeRequest(PollThreadContext& context, const TakenRequest& taken) {
  for (int attempt = 0; attempt < kAttemptsPerRequest; ++attempt) {
    switch (RunAttempt(context, taken)) {
      case AttemptResult::Succeeded:
        CompleteRequest(context.queue, taken);
        return true;
      case AttemptResult::Stopped:
        return false;
      case AttemptResult::Failed:
        break;
    }
  }
  // A stop during the last attempt: the program is ending, nothing to tear down.
  if (context.pauses.StopRequested()) return false;
  HandleFinalFailure(context, taken);
  return true;
}

}  // namespace

bool PollOnce(PollThreadContext& context) {
  if (!context.pauses.Pause(kIdlePauseMs)) return false;
  while (!context.signals.connect.IsSet()) {
    if (!context.pauses.Pause(kNoLinkPauseMs)) return false;
  }
  TakenRequest taken;
  if (!TakeSendableRequest(context, taken)) return true;
  return ServeRequest(context, taken);
}

void RunPollThread(PollThreadContext& context) {
  while (PollOnce(context)) {
  }
}

void PeekTimerTick(PeriodicPollState& state, const SharedSignals& signals, RequestQueue& queue,
                   const RequestSources& sources) {
  if (!signals.remConn.IsSet()) return;
  if (state.pollTickCount > 40) {
    EnqueueRequest(queue, sources, RequestKind::ReadMeasurements, 0, 0);
    EnqueueRequest(queue, sources, RequestKind::ReadRefs, 0, 0);
    EnqueueRequest(queue, sources, RequestKind::ReadPowerStatus, 0, 0);
    state.pollTickCount = 0;
  }
  ++state.pollTickCount;
}
