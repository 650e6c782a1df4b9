// The loop of the poll thread and the periodic poll of the PeekTimer tick.
#include "link/poll_thread.h"

#include "link/frame_codec.h"

namespace {

// An attempt's outcome, or none when a stop request ended it.
// `done`: no further attempt, the request is complete (answered, or its
// reply came for a request that was discarded during the read).
struct AttemptResult {
  bool stopped;
  AttemptOutcome outcome;
  bool done;
};
constexpr AttemptResult kStopped{true, AttemptOutcome::Discarded, false};
AttemptResult Ended(AttemptOutcome outcome) {
  return {false, outcome, outcome == AttemptOutcome::Answered};
}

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

bool WriteFrame(LinkHandle& link, const RequestSlot& request) {
  LinkHandle::Use use(link);
  return use && use->Write(request.frame, request.frameLength);
}

// Answered for a reply of exactly `expected` bytes with a matching checksum.
// Neither the address nor the function code is compared with the request's.
AttemptOutcome ReadReply(LinkHandle& link, std::uint32_t expected, std::uint8_t* reply) {
  if (expected > kReplyBufferCapacity) return AttemptOutcome::ReadError;  // it would not fit
  std::uint32_t got = 0;
  bool readOk = false;
  {
    LinkHandle::Use use(link);
    readOk = use && use->Read(reply, expected, &got);
  }
  if (!readOk) return AttemptOutcome::ReadError;
  if (got != expected) return AttemptOutcome::Short;
  return ReplyChecksumValid(reply, got) ? AttemptOutcome::Answered : AttemptOutcome::Checksum;
}

// The link this request was taken for is still open. A request that a
// disconnected reset has discarded is never sent, not even on a link that the
// operator has opened again in the meantime.
bool LinkStillServes(PollThreadContext& context, const TakenRequest& taken) {
  return context.signals.connect.IsSet() && !RequestFlushedSince(context.queue, taken);
}

// The attempt's steps; a reply that passed its checks is left in `reply`.
AttemptResult AttemptSteps(PollThreadContext& context, const TakenRequest& taken,
                           std::uint8_t* reply) {
  const RequestSlot& request = taken.request;
  if (!context.pauses.Pause(kBeforeWritePauseMs)) return kStopped;
  if (!LinkStillServes(context, taken)) return Ended(AttemptOutcome::Discarded);
  PurgeLink(context.link);
  if (!LinkStillServes(context, taken)) return Ended(AttemptOutcome::Discarded);
  // A failed write still waits for and reads a reply, as a frame lost on
  // the line would; only the outcome remembers it.
  const bool written = WriteFrame(context.link, request);
  if (!context.pauses.Pause(kBeforeReadPauseMs)) return kStopped;
  if (!LinkStillServes(context, taken)) return Ended(AttemptOutcome::Discarded);
  const AttemptOutcome read = ReadReply(context.link, request.replyLength, reply);
  if (read != AttemptOutcome::Answered) return Ended(written ? read : AttemptOutcome::WriteError);
  // A reset during the read discarded the request: its reply belongs to a
  // link that is gone and must not open a session or touch the panels.
  if (RequestFlushedSince(context.queue, taken)) return {false, AttemptOutcome::Discarded, true};
  return Ended(AttemptOutcome::Answered);
}

AttemptResult RunAttempt(PollThreadContext& context, const TakenRequest& taken) {
  std::uint8_t reply[kReplyBufferCapacity];
  const AttemptResult result = AttemptSteps(context, taken, reply);
  if (result.stopped) return result;
  context.events.AttemptEnded(taken.request.kind, result.outcome);
  if (result.outcome == AttemptOutcome::Answered) {
    context.events.HandleReply(taken.request.kind, reply, taken.request.replyLength);
  }
  return result;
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
    const AttemptResult result = RunAttempt(context, taken);
    if (result.stopped) return false;
    if (result.done) {
      CompleteRequest(context.queue, taken);
      return true;
    }
  }
  // A stop during the last attempt: the program is ending, nothing to tear down.
  if (context.pauses.StopRequested()) return false;
  HandleFinalFailure(context, taken);
  return true;
}

}  // namespace

const char* AttemptOutcomeName(AttemptOutcome outcome) {
  switch (outcome) {
    case AttemptOutcome::Answered:
      return "answered";
    case AttemptOutcome::Short:
      return "short";
    case AttemptOutcome::Checksum:
      return "checksum";
    case AttemptOutcome::ReadError:
      return "read error";
    case AttemptOutcome::WriteError:
      return "write error";
    case AttemptOutcome::Discarded:
      return "discarded";
  }
  return "unknown";
}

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
