// The two rings of the request queue over the 22 fixed slots.
#include "link/request_queue.h"

#include <cassert>

#include "link/request_catalogue.h"

namespace {

RingIndices& IndicesOf(RequestQueue& queue, RingId ring) {
  return ring == RingId::Main ? queue.main : queue.deferred;
}

const RingIndices& IndicesOf(const RequestQueue& queue, RingId ring) {
  return ring == RingId::Main ? queue.main : queue.deferred;
}

// Position 10 is followed by position 0.
std::int32_t NextPosition(std::int32_t position) {
  return position + 1 >= kRingPositions ? 0 : position + 1;
}

bool RingEmpty(const RingIndices& ring) {
  return ring.read == ring.write;
}

// One of the 11 positions always stays free.
bool RingFull(const RingIndices& ring) {
  return NextPosition(ring.write) == ring.read;
}

// DeferredRing owns slots 0 to 10, MainRing slots 11 to 21.
std::uint32_t SlotOf(RingId ring, std::int32_t position) {
  const std::int32_t first = ring == RingId::Main ? kRingPositions : 0;
  return static_cast<std::uint32_t>(first + position);
}

}  // namespace

void EnqueueRequest(RequestQueue& queue, const RequestSources& sources, RequestKind kind,
                    std::uint8_t firstArgument, std::uint8_t secondArgument) {
  EnqueueChange(queue, sources, kind, firstArgument, secondArgument, kNoChange);
}

void EnqueueChange(RequestQueue& queue, const RequestSources& sources, RequestKind kind,
                   std::uint8_t firstArgument, std::uint8_t secondArgument, std::uint32_t change) {
  assert(IsValidRequestKind(static_cast<int>(kind)));
  if (!IsValidRequestKind(static_cast<int>(kind))) return;
  const RequestValues values = sources.ValuesOf(kind);
  std::uint32_t session = 0;
  {
    const QueueLockGuard guard(queue.lock);
    const RingId ring = TraitsOf(kind).ring;
    RingIndices& indices = IndicesOf(queue, ring);
    if (RingFull(indices)) return;  // dropped without a sign, as a full queue does
    RequestSlot& slot = queue.slots[SlotOf(ring, indices.write)];
    BuildRequest(kind, firstArgument, secondArgument, values, slot);
    session = queue.session.Current();
    slot.session = session;
    slot.change = change;
    indices.write = NextPosition(indices.write);  // only now visible to the poll thread
  }
  if (queue.observer != nullptr) {
    queue.observer->RequestQueued(kind, firstArgument, secondArgument, values, session, change);
  }
  if (queue.work != nullptr) queue.work->Notify();
}

bool TakeNextRequest(const RequestQueue& queue, TakenRequest& out) {
  RingId ring = RingId::Main;
  if (RingEmpty(queue.main)) {
    if (RingEmpty(queue.deferred)) return false;
    ring = RingId::Deferred;
  }
  out.ring = ring;
  out.slot = SlotOf(ring, IndicesOf(queue, ring).read);
  out.request = queue.slots[out.slot];
  out.flushCountWhenTaken = queue.flushCount;
  return true;
}

void CompleteRequest(RequestQueue& queue, const TakenRequest& served) {
  const QueueLockGuard guard(queue.lock);
  CompleteRequestLocked(queue, served);
}

void CompleteRequestLocked(RequestQueue& queue, const TakenRequest& served) {
  // A flush since the request was taken has discarded it already; the ring
  // now holds only what the flush and later requests left.
  if (served.flushCountWhenTaken != queue.flushCount) return;
  RingIndices& indices = IndicesOf(queue, served.ring);
  // Only the poll thread moves a read index between take and complete, so
  // the served slot is still the oldest; anything else is a caller's fault.
  const bool servedIsOldest =
      !RingEmpty(indices) && SlotOf(served.ring, indices.read) == served.slot;
  assert(servedIsOldest);
  if (!servedIsOldest) return;
  indices.read = NextPosition(indices.read);
}

bool RequestFlushedSince(RequestQueue& queue, const TakenRequest& served) {
  const QueueLockGuard guard(queue.lock);
  return served.flushCountWhenTaken != queue.flushCount;
}

void FlushRequests(RequestQueue& queue) {
  const QueueLockGuard guard(queue.lock);
  FlushRequestsLocked(queue);
}

void FlushRequestsLocked(RequestQueue& queue) {
  queue.main.read = queue.main.write;
  queue.deferred.read = queue.deferred.write;
  ++queue.flushCount;  // a request being served now is not to be completed
}

void AdvanceSession(RequestQueue& queue) {
  queue.session.Advance();
  if (queue.work != nullptr) queue.work->Notify();
}

int WaitingRequests(const RequestQueue& queue, RingId ring) {
  const RingIndices& indices = IndicesOf(queue, ring);
  return (indices.write - indices.read + kRingPositions) % kRingPositions;
}
