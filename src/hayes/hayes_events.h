// The call events of the Hayes dialogue not yet delivered: the dialogue
// posts them under the dialler's lock, the dialler delivers them without it.
#pragma once

#include "connection/dialler.h"

// Never more than a few are waiting; a full queue drops the newest.
class CallEventQueue {
 public:
  void Post(const CallEvent& event);
  bool Take(CallEvent* event);
  void Clear() { count_ = 0; }

 private:
  static constexpr int kCapacity = 16;
  CallEvent events_[kCapacity] = {};
  int head_ = 0;
  int count_ = 0;
};
