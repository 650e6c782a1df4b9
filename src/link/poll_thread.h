// The poll thread: the only code that talks to the controller. It takes one
// request at a time, sends it over the link, reads the reply of the expected
// length, checks it and hands a valid reply on decoded; five attempts per request.
//
// The thread holds the queue lock only while it takes a request and applies
// the remote-session gate, and pins the link only for one purge, write or
// read. It holds neither while it pauses or calls PollEvents, whose handlers
// wait for the interface thread; so the interface thread can always take the
// lock and release the link.
#pragma once
#include <cstdint>

#include "link/clock.h"
#include "link/link_handle.h"
#include "link/poll_events.h"
#include "link/request_queue.h"
#include "link/request_sources.h"
#include "link/signal_flag.h"
#include "link/stop_signal.h"

struct PollThreadContext {
  RequestQueue& queue;
  LinkSignals signals;
  LinkHandle& link;
  Clock& clock;      // the pauses of each attempt
  StopSignal& stop;  // the thread's stop, and its wait for work
  PollEvents& events;
};

// One pass of the loop: waits until a link is open and a request may be
// sent, then serves it to its end. False once a stop has been asked for.
// The thread waits on its work signal (a request queued, ConnectEvent set or
// cleared, a stop) instead of looking every few milliseconds; the queue's
// `work` and ConnectEvent must notify the context's `stop`, the signal the
// thread waits on.
bool PollOnce(PollThreadContext& context);

// A reply of `origin` may still act: its link is the one open and its
// session the current one. Asked on the interface thread, in the step that
// presents the reply, where the operator opens and closes links and sessions.
bool ReplyOriginIsCurrent(const ReplyOrigin& origin, const LinkSignals& signals,
                          const LinkHandle& link, const RequestQueue& queue);

// Pauses of each attempt, in milliseconds.
constexpr std::uint32_t kBeforeWritePauseMs = 50;  // at the start of each attempt
constexpr std::uint32_t kBeforeReadPauseMs = 200;  // between the write and the read
constexpr int kAttemptsPerRequest = 5;

// The thread function: PollOnce until a stop is asked for.
void RunPollThread(PollThreadContext& context);

// The periodic poll on the PeekTimer tick (interface thread): while the
// remote session is open, every 41st tick queues ReadMeasurements, ReadRefs
// and ReadPowerStatus. The counter stands still while the session is closed.
struct PeriodicPollState {
  std::uint8_t pollTickCount = 0;
};
void PeekTimerTick(PeriodicPollState& state, const LinkSignals& signals, RequestQueue& queue,
                   const RequestSources& sources);
