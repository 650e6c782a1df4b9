// The poll thread: the only code that talks to the controller. It takes one
// request at a time, sends it over the link, reads the reply of the expected
// length, checks it and hands a valid reply on; five attempts per request.
#pragma once
#include <cstdint>

#include "connection/link_handle.h"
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

// The thread function: PollOnce until a stop is asked for.
void RunPollThread(PollThreadContext& context);

// The periodic poll on the PeekTimer tick (interface thread): while the
// remote session is open, every 41st tick queues ReadMeasurements, ReadRefs
// and ReadPowerStatus.
struct PeriodicPollState {
  std::uint8_t pollTickCount = 0;
};
void PeekTimerTick(PeriodicPollState& state, const SharedSignals& signals, RequestQueue& queue,
                   const RequestSources& sources);
