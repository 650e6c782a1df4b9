// The loop of the poll thread and the periodic poll of the PeekTimer tick.
#include "link/poll_thread.h"

#include "link/frame_codec.h"
#include "link/hand_on_reply.h"
#include "link/request_catalogue.h"

namespace {

// A request as the poll thread serves it: the slot taken from the queue and
// the generation of the link it was taken for.
struct ServedRequest {
  TakenRequest taken;
  std::uint32_t linkGeneration;
  ReplyOrigin Origin() const {
    return {linkGeneration, taken.request.session, taken.request.change};
  }
};

// An attempt's outcome, or none when a stop request ended it.
// `done`: no further attempt, the request is complete (answered, its reply
// came for a request that was discarded during the read, or its session
// ended).
struct AttemptResult {
  bool stopped;
  AttemptOutcome outcome;
  bool done;
};
constexpr AttemptResult kStopped{true, AttemptOutcome::Discarded, false};
constexpr AttemptResult kSessionEnded{false, AttemptOutcome::Discarded, true};
AttemptResult Ended(AttemptOutcome outcome) {
  return {false, outcome, outcome == AttemptOutcome::Answered};
}

// The served request's stop for its pauses: the thread's stop, and the end
// of the session the request was queued in while its link stays open (the
// operator's end, a new address), which cuts a pause short: the session's
// end wakes the thread. A link that closes ends its requests as it always
// did, through their remaining attempts and the teardown (ConnectEvent is
// cleared before the session moves on). A RemoteConnect opens a session and
// belongs to none: no session's end cuts it.
class AttemptStop final : public StopSignal, public PauseCut {
 public:
  AttemptStop(StopSignal& thread, const RequestQueue& queue, const LinkSignals& signals,
              const RequestSlot& request)
      : thread_(thread), queue_(queue), signals_(signals), request_(request) {}

  bool Cut() const override {
    return request_.kind != RequestKind::RemoteConnect &&
           queue_.session.Current() != request_.session && signals_.connect.IsSet();
  }
  void RequestStop() override { thread_.RequestStop(); }
  bool StopRequested() const override { return thread_.StopRequested() || Cut(); }
  bool WaitForWork() override { return thread_.WaitForWork(); }
  bool SleepUnlessStopped(std::uint32_t milliseconds) override {
    return thread_.SleepUnlessCut(milliseconds, *this);
  }
  bool SleepUnlessCut(std::uint32_t milliseconds, const PauseCut& cut) override {
    return thread_.SleepUnlessCut(milliseconds, cut);
  }
  void Notify() override { thread_.Notify(); }

 private:
  StopSignal& thread_;
  const RequestQueue& queue_;
  const LinkSignals& signals_;
  const RequestSlot& request_;
};

// Only the kinds the catalogue marks may be sent while no remote session is open.
bool PassesSessionGate(RequestKind kind, const LinkSignals& signals) {
  return signals.remConn.IsSet() || TraitsOf(kind).sentWithoutSession;
}

// A request queued in a session that has ended since (or before the session
// that is open now) belongs to nobody: its commands were disabled with that
// session. A RemoteConnect opens a session and belongs to none.
bool QueuedForCurrentSession(const RequestSlot& request, const RequestQueue& queue) {
  return request.kind == RequestKind::RemoteConnect || request.session == queue.session.Current();
}

// The requests of ended sessions that one take dropped unsent, told once
// the queue lock is released.
struct DroppedRequests {
  RequestKind kinds[kQueueSlots];
  ReplyOrigin origins[kQueueSlots];
  int count = 0;
};

// Under the queue lock: the next request that may be sent now, with the
// generation of the link open now. A request of an ended session is
// discarded alone, so that it cannot take a new session's requests with it;
// a request of this session that the gate refuses empties both rings,
// itself included.
bool TakeSendableRequest(PollThreadContext& context, ServedRequest& served,
                         DroppedRequests& dropped) {
  QueueLockGuard guard(context.queue.lock);
  served.linkGeneration = context.link.Generation();
  for (;;) {
    if (!TakeNextRequest(context.queue, served.taken)) return false;
    if (QueuedForCurrentSession(served.taken.request, context.queue)) break;
    if (dropped.count < kQueueSlots) {
      dropped.kinds[dropped.count] = served.taken.request.kind;
      dropped.origins[dropped.count] = served.Origin();
      ++dropped.count;
    }
    CompleteRequestLocked(context.queue, served.taken);
  }
  if (PassesSessionGate(served.taken.request.kind, context.signals)) return true;
  FlushRequestsLocked(context.queue);
  return false;
}

// Each step pins the link of the request's generation, so the test that the
// link is still the request's and the step itself are one: a link opened in
// the meantime is never touched.
void PurgeLink(LinkHandle& link, std::uint32_t generation) {
  LinkHandle::Use use(link, generation);
  if (use) use->FlushAndPurge();
}

bool WriteFrame(LinkHandle& link, std::uint32_t generation, const RequestSlot& request) {
  LinkHandle::Use use(link, generation);
  return use && use->Write(request.frame, request.frameLength);
}

// An exception reply: address, the request's function code with the high
// bit set, the exception code, a good checksum.
constexpr std::uint32_t kExceptionReplyLength = 5;
constexpr std::uint8_t kExceptionBit = 0x80;

bool IsExceptionReply(const std::uint8_t* reply, std::uint32_t got, std::uint8_t function) {
  return got == kExceptionReplyLength && reply[1] == (function | kExceptionBit) &&
         ReplyChecksumValid(reply, got);
}

// Answered for a reply of exactly `expected` bytes with a matching checksum
// and the request's function code. The address is not compared: a
// controller may answer with its own. A reply for another function code is
// the late answer of an earlier request and must not reach this one's handler.
AttemptOutcome ReadReply(LinkHandle& link, std::uint32_t generation, const RequestSlot& request,
                         std::uint8_t* reply, std::uint32_t* got) {
  const std::uint32_t expected = request.replyLength;
  *got = 0;
  if (expected > kReplyBufferCapacity) return AttemptOutcome::ReadError;  // it would not fit
  bool readOk = false;
  {
    LinkHandle::Use use(link, generation);
    readOk = use && use->Read(reply, expected, got);
  }
  if (*got > expected) *got = expected;
  if (!readOk) return AttemptOutcome::ReadError;
  const std::uint8_t function = request.frame[1];
  if (IsExceptionReply(reply, *got, function)) return AttemptOutcome::Exception;
  if (*got != expected) return AttemptOutcome::Short;
  if (!ReplyChecksumValid(reply, *got)) return AttemptOutcome::Checksum;
  return reply[1] == function ? AttemptOutcome::Answered : AttemptOutcome::Mismatch;
}

// The link this request was taken for is still open. A request that a
// disconnected reset has discarded is never sent, not even on a link that the
// operator has opened again in the meantime.
bool LinkStillServes(PollThreadContext& context, const ServedRequest& served) {
  return context.signals.connect.IsSet() && context.link.Serves(served.linkGeneration) &&
         !RequestFlushedSince(context.queue, served.taken);
}

// Before each step that touches the link: whether the request may still
// go on. Once its session has ended it makes no further attempt either.
enum class StepGate { GoOn, LinkGone, SessionEnded };
StepGate GateOfStep(PollThreadContext& context, const ServedRequest& served,
                    const AttemptStop& cut) {
  if (!LinkStillServes(context, served)) return StepGate::LinkGone;
  if (cut.Cut()) return StepGate::SessionEnded;
  return StepGate::GoOn;
}
AttemptResult Refused(StepGate gate) {
  return gate == StepGate::SessionEnded ? kSessionEnded : Ended(AttemptOutcome::Discarded);
}

// A pause of the attempt: false when a stop or the session's end cut it.
bool PauseFor(PollThreadContext& context, std::uint32_t milliseconds, AttemptStop& cut) {
  return context.clock.Pause(milliseconds, &cut);
}
AttemptResult CutPause(PollThreadContext& context, const ServedRequest& served,
                       const AttemptStop& cut) {
  return context.stop.StopRequested() ? kStopped : Refused(GateOfStep(context, served, cut));
}

// The attempt's steps; the bytes read are left in `reply`, `*got` of them.
AttemptResult AttemptSteps(PollThreadContext& context, const ServedRequest& served,
                           AttemptStop& cut, std::uint8_t* reply, std::uint32_t* got) {
  const RequestSlot& request = served.taken.request;
  const std::uint32_t generation = served.linkGeneration;
  *got = 0;
  if (!PauseFor(context, kBeforeWritePauseMs, cut)) return CutPause(context, served, cut);
  if (const StepGate gate = GateOfStep(context, served, cut); gate != StepGate::GoOn) {
    return Refused(gate);
  }
  PurgeLink(context.link, generation);
  if (const StepGate gate = GateOfStep(context, served, cut); gate != StepGate::GoOn) {
    return Refused(gate);
  }
  // A failed write still waits for and reads a reply, as a frame lost on
  // the line would; only the outcome remembers it.
  const bool written = WriteFrame(context.link, generation, request);
  if (!PauseFor(context, kBeforeReadPauseMs, cut)) return CutPause(context, served, cut);
  if (const StepGate gate = GateOfStep(context, served, cut); gate != StepGate::GoOn) {
    return Refused(gate);
  }
  const AttemptOutcome read = ReadReply(context.link, generation, request, reply, got);
  // The session's end cut the wait for the reply short, or came during it:
  // what was read belongs to an ended session and is not handed on.
  if (read != AttemptOutcome::Answered &&
      GateOfStep(context, served, cut) == StepGate::SessionEnded) {
    return kSessionEnded;
  }
  if (read != AttemptOutcome::Answered) return Ended(written ? read : AttemptOutcome::WriteError);
  // A reset during the read discarded the request, or the link was closed:
  // its reply belongs to a link that is gone and must not open a session or
  // touch the panels.
  if (!context.link.Serves(generation) || RequestFlushedSince(context.queue, served.taken)) {
    return {false, AttemptOutcome::Discarded, true};
  }
  return Ended(AttemptOutcome::Answered);
}

AttemptResult RunAttempt(PollThreadContext& context, const ServedRequest& served,
                         AttemptStop& cut) {
  std::uint8_t reply[kReplyBufferCapacity];
  std::uint32_t got = 0;
  const RequestSlot& request = served.taken.request;
  const AttemptResult result = AttemptSteps(context, served, cut, reply, &got);
  if (result.stopped) return result;
  context.events.AttemptEnded({request.kind, result.outcome, request.frame, request.frameLength,
                               reply, got, served.Origin()});
  if (result.outcome == AttemptOutcome::Answered) {
    HandOnReply(context.events, request.kind, reply, request.replyLength, served.Origin());
  }
  return result;
}

void HandleFinalFailure(PollThreadContext& context, const ServedRequest& served) {
  const TakenRequest& taken = served.taken;
  if (taken.request.kind == RequestKind::RemoteConnect) {
    // Discarded by a reset while it was served, and a new link is open since:
    // the request belonged to the old link, whose teardown has already run.
    // Failing it now must not show the new link's address as not available.
    if (context.link.Generation() != served.linkGeneration) return;
    context.events.RemoteConnectFailed();  // the link stays open
    CompleteRequest(context.queue, taken);
    return;
  }
  // The controller or the line is gone. The test and the release are one
  // step of the link handle: a link opened since is neither released nor
  // torn down. The teardown's reset flushes the queue, so the request is not
  // completed. A link released and reset already (the connect button) needs
  // no teardown: it would drop the next call while that is being placed.
  const bool heldUntilNow = context.link.Serves(served.linkGeneration);
  if (!context.link.ReleaseIf(served.linkGeneration)) return;
  if (!heldUntilNow && !context.signals.connect.IsSet()) return;
  context.events.LinkFailedOn(served.linkGeneration);
}

// False when a stop was asked for while the request was served.
bool ServeRequest(PollThreadContext& context, const ServedRequest& served) {
  AttemptStop cut(context.stop, context.queue, context.signals, served.taken.request);
  for (int attempt = 0; attempt < kAttemptsPerRequest; ++attempt) {
    const AttemptResult result = RunAttempt(context, served, cut);
    if (result.stopped) return false;
    if (result.done) {
      CompleteRequest(context.queue, served.taken);
      return true;
    }
  }
  // A stop during the last attempt: the program is ending, nothing to tear down.
  if (context.stop.StopRequested()) return false;
  // The failures of a session that has ended since tell nothing of the link.
  if (cut.Cut()) {
    CompleteRequest(context.queue, served.taken);
    return true;
  }
  HandleFinalFailure(context, served);
  return true;
}

void TellDropped(PollThreadContext& context, const DroppedRequests& dropped) {
  for (int i = 0; i < dropped.count; ++i) {
    context.events.RequestDropped(dropped.kinds[i], dropped.origins[i]);
  }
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
    case AttemptOutcome::Exception:
      return "exception";
    case AttemptOutcome::Mismatch:
      return "mismatch";
  }
  return "unknown";
}

bool ReplyOriginIsCurrent(const ReplyOrigin& origin, const LinkSignals& signals,
                          const LinkHandle& link, const RequestQueue& queue) {
  return signals.connect.IsSet() && link.Serves(origin.linkGeneration) &&
         queue.session.Current() == origin.session;
}

bool PollOnce(PollThreadContext& context) {
  // Nothing is taken from the queue while no link is open. Each wait ends
  // at a notification, after which everything is looked at afresh.
  for (;;) {
    if (context.stop.StopRequested()) return false;
    if (!context.signals.connect.IsSet()) {
      if (!context.stop.WaitForWork()) return false;
      continue;
    }
    ServedRequest served{};
    DroppedRequests dropped;
    const bool taken = TakeSendableRequest(context, served, dropped);
    TellDropped(context, dropped);
    if (taken) return ServeRequest(context, served);
    if (!context.stop.WaitForWork()) return false;
  }
}

void RunPollThread(PollThreadContext& context) {
  while (PollOnce(context)) {
  }
}

void PeekTimerTick(PeriodicPollState& state, const LinkSignals& signals, RequestQueue& queue,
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
