#include "hayes/hayes_events.h"

void CallEventQueue::Post(const CallEvent& event) {
  if (count_ == kCapacity) return;  // never more than a few are waiting
  events_[(head_ + count_) % kCapacity] = event;
  ++count_;
}

bool CallEventQueue::Take(CallEvent* event) {
  if (count_ == 0) return false;
  *event = events_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return true;
}
