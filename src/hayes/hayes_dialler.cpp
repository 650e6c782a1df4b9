/*
 * Puts a lock and an event queue around one HayesDialogue. Requests go straight into the dialogue,
 * whose outcomes wait in events_ until Tick hands them to the sink given to Start. Without a sink,
 * Tick still advances the dialogue but delivers nothing.
 */
#include "hayes/hayes_dialler.h"

#include <cstdio>

#include "hayes/hayes_settings.h"

namespace {

constexpr char kModemNameFormat[] = "Hayes modem (%s)";

}  // namespace

// The dialogue keeps references to the times and the queue, so it gets the member times_, not the
// argument, which may be a temporary.
HayesDialler::HayesDialler(SerialDevice& port, Clock& clock, const HayesTimes& times,
                           const HayesDialect& dialect)
    : clock_(clock), times_(times), dialogue_(port, clock, times_, dialect, events_) {}

bool HayesDialler::AddModem(const char* portName) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (portName == nullptr || portName[0] == '\0' || modemCount_ >= kMaxModems) return false;
  std::snprintf(ports_[modemCount_], kHayesPortNameCapacity, "%s", portName);
  ++modemCount_;
  return true;
}

bool HayesDialler::SetModemInit(const char* command) {
  char profile[kHayesCommandCapacity];
  if (!ModemInitIsUsable(command, profile, sizeof profile)) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  dialogue_.SetProfile(profile);
  return true;
}

void HayesDialler::SetLog(LineLogSink* log) {
  std::lock_guard<std::mutex> guard(mutex_);
  dialogue_.SetLog(log);
}

bool HayesDialler::Start(CallEventSink& sink, ModemList* modems, DiallerFailure* /*failure*/) {
  std::lock_guard<std::mutex> guard(mutex_);
  sink_ = &sink;
  *modems = ModemList{};
  // A name's place in the list is the index Dial expects.
  for (int i = 0; i < modemCount_; ++i) {
    std::snprintf(modems->names[i], kModemNameCapacity, kModemNameFormat, ports_[i]);
  }
  modems->count = modemCount_;
  return true;
}

bool HayesDialler::Dial(int modem, const char* number, DialMethod method, std::uint32_t* call,
                        DiallerFailure* /*failure*/) {
  std::lock_guard<std::mutex> guard(mutex_);
  *call = nextCall_++;
  // Zero means no call in the dialogue, so the number wraps from 4294967295 to 1.
  if (nextCall_ == 0) nextCall_ = 1;
  // A bad index still gets a call number and returns true; the refusal arrives as NotPlaced on a
  // later Tick.
  if (modem < 0 || modem >= modemCount_) {
    CallEvent event;
    event.kind = CallEventKind::NotPlaced;
    event.call = *call;
    events_.Post(event);
    return true;
  }
  dialogue_.Place(*call, ports_[modem], number != nullptr ? number : "",
                  method == DialMethod::Pulse);
  return true;
}

void HayesDialler::HangUp(std::uint32_t call) {
  std::lock_guard<std::mutex> guard(mutex_);
  dialogue_.HangUp(call);
}

void HayesDialler::Tick() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    dialogue_.Advance(clock_.SteadyMs());
  }
  // One event at a time, without the lock: the receiver may call back in.
  for (;;) {
    CallEvent event;
    CallEventSink* sink = nullptr;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      // Checked anew for each event, so a receiver that calls Stop ends the delivery.
      if (sink_ == nullptr || !events_.Take(&event)) return;
      sink = sink_;
    }
    sink->OnCallEvent(event);
  }
}

void HayesDialler::Stop() {
  std::lock_guard<std::mutex> guard(mutex_);
  // May pause up to shutdownLimit with the lock held, then discards undelivered events.
  dialogue_.Finish();
  sink_ = nullptr;
}
