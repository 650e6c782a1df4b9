// The request queue: 22 fixed slots in two rings of 11. MainRing (slots 11 to
// 21) takes every kind but WriteFilterSettings and is always served first;
// DeferredRing (slots 0 to 10) takes WriteFilterSettings only.
#pragma once
#include <cstdint>

#include "link/frame_codec.h"
#include "link/queue_lock.h"
#include "link/request_kind.h"
#include "link/request_sources.h"
#include "link/session_number.h"
#include "link/work_signal.h"

struct RequestSlot {
  std::uint8_t frame[kRequestFrameCapacity];
  std::uint32_t frameLength;
  std::uint32_t replyLength;
  RequestKind kind;
  // The session it was queued in, and the operator's change it carries
  // (kNoChange for none); stamped by EnqueueRequest.
  std::uint32_t session;
  std::uint32_t change;
};

enum class RingId : std::uint8_t { Deferred = 0, Main = 1 };

constexpr int kRingPositions = 11;
constexpr int kQueueSlots = 2 * kRingPositions;

struct RingIndices {
  std::int32_t write = 0;
  std::int32_t read = 0;
};

// Told of each request queued, with the values it was built from, the
// session it was stamped with and the change it carries (the event
// journal's commands). Called on the queueing thread, after the lock.
class QueueObserver {
 public:
  virtual ~QueueObserver() = default;
  virtual void RequestQueued(RequestKind kind, std::uint8_t firstArgument,
                             std::uint8_t secondArgument, const RequestValues& values,
                             std::uint32_t session, std::uint32_t change) = 0;
};

struct RequestQueue {
  explicit RequestQueue(QueueLock& queueLock) : lock(queueLock) {}
  QueueLock& lock;
  RequestSlot slots[kQueueSlots] = {};
  RingIndices deferred;
  RingIndices main;
  // Counts flushes, so that a request taken before a flush is not completed.
  std::uint32_t flushCount = 0;
  // Notified after each request queued (the poll thread's wake-up); none in
  // tests that serve the queue by hand. Set before the poll thread starts.
  WorkSignal* work = nullptr;
  // The remote session that requests queued now belong to.
  SessionNumber session;
  // Null for none. Set before the poll thread starts.
  QueueObserver* observer = nullptr;
};

// A request copied out of its slot for serving.
struct TakenRequest {
  RequestSlot request;
  RingId ring;
  std::uint32_t slot;
  std::uint32_t flushCountWhenTaken;
};

// Builds the request of `kind` from the values `sources` gives now and queues it; a full ring drops
// it silently. Kinds outside 1..16 are a programming error (asserted).
void EnqueueRequest(RequestQueue& queue, const RequestSources& sources, RequestKind kind,
                    std::uint8_t firstArgument, std::uint8_t secondArgument);
// The same for a write that carries the operator's change number `change`,
// which its confirmation ends and no other.
void EnqueueChange(RequestQueue& queue, const RequestSources& sources, RequestKind kind,
                   std::uint8_t firstArgument, std::uint8_t secondArgument, std::uint32_t change);

// With queue.lock held by the caller: copies the next request to serve
// (MainRing first) into `out`; false when both rings are empty.
bool TakeNextRequest(const RequestQueue& queue, TakenRequest& out);

// Takes the lock: moves the ring's read index past the served slot, unless a
// flush has run since the request was taken.
void CompleteRequest(RequestQueue& queue, const TakenRequest& served);

// The same, with queue.lock already held by the caller.
void CompleteRequestLocked(RequestQueue& queue, const TakenRequest& served);

// Takes the lock: true when a flush has discarded `served` since it was taken.
bool RequestFlushedSince(RequestQueue& queue, const TakenRequest& served);

// Takes the lock: discards every waiting request of both rings.
void FlushRequests(RequestQueue& queue);
// The same, with queue.lock already held by the caller.
void FlushRequestsLocked(RequestQueue& queue);

// Any thread: starts the next session, which ends the one before (or the
// pause after it), and wakes the poll thread, so that a pause of a request
// of the ended session ends at once.
void AdvanceSession(RequestQueue& queue);

// Number of requests waiting in a ring (for tests and diagnostics; takes no lock).
int WaitingRequests(const RequestQueue& queue, RingId ring);
