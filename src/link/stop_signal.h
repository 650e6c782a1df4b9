// The poll thread's stop and its wait for work. Neither is clock time, so
// they sit beside the clock: Clock::Pause takes this signal so that a stop
// cuts a pause short, and the thread itself waits here for work.
// Real: link/thread_stop; the unit tests' VirtualStop beside their virtual
// clock (tests/fakes/virtual_clock.h).
#pragma once
#include <cstdint>

#include "link/work_signal.h"

// What else may end a pause early: asked when the pause begins and at each
// notification of the signal it waits on, under that signal's lock, so it
// only reads (an atomic, say) and never takes a lock of its own.
class PauseCut {
 public:
  virtual ~PauseCut() = default;
  virtual bool Cut() const = 0;
};

class StopSignal : public WorkSignal {
 public:
  // Any thread: asks the thread to end at its next pause or wait.
  virtual void RequestStop() = 0;
  virtual bool StopRequested() const = 0;
  // Blocks until a WorkSignal notification since the last wait (see
  // work_signal.h) or a stop; takes the notification. False once stopped.
  virtual bool WaitForWork() = 0;
  // Blocks up to `milliseconds`, less once a stop is asked for; false when
  // stopped. What the real clocks' Pause waits on; a virtual clock only
  // asks StopRequested and advances its time.
  virtual bool SleepUnlessStopped(std::uint32_t milliseconds) = 0;
  // The same, ended early too once `cut` holds (whoever makes it hold
  // notifies this signal); false when stopped or cut.
  virtual bool SleepUnlessCut(std::uint32_t milliseconds, const PauseCut& cut) = 0;
};
