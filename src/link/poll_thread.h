// The poll thread: the only code that talks to the controller. It takes one
// request at a time, sends it over the link, reads the reply of the expected
// length, checks it and hands a valid reply on; five attempts per request.
//
// The thread holds the queue lock only while it takes a request and applies
// the remote-session gate, and pins the link only for one purge, write or
// read. It holds neither while it pauses or calls PollEvents, whose handlers
// wait for the interface thread; so the interface thread can always take the
// lock and release the link.
#pragma once
#include <cstdint>

#include "link/link_handle.h"
#include "link/pauses.h"
#include "link/poll_events.h"
#include "link/request_queue.h"
#include "link/request_sources.h"
#include "link/signal_flag.h"

struct PollThreadContext {
  RequestQueue& queue;
  SharedSignals& signals;
  LinkHandle& link;
  Pauses& pauses;
  PollEvents& events;
};

// One pass of the loop, from the 5 ms pause to the end of one request (or of
// the wait for a link). False once a stop has been asked for.
bool PollOnce(PollThreadContext& context);

// Pauses of the loop, in milliseconds.
constexpr std::uint32_t kIdlePauseMs = 5;          // before each look at the queue
constexpr std::uint32_t kNoLinkPauseMs = 10;       // between tests of ConnectEvent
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
void PeekTimerTick(PeriodicPollState& state, const SharedSignals& signals, RequestQueue& queue,
                   const RequestSources& sources);
