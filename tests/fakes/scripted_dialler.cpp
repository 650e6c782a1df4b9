/*
 * Plays a modem dialler from preset fields: Start and Dial succeed or fail as the failure texts
 * say, and call events reach the sink only when a test sends them. Start has to come first,
 * because it keeps the sink; without one, Send drops the event. Calls are logged in order, refused
 * ones included.
 */
#include "fakes/scripted_dialler.h"

#include <cstdio>

bool ScriptedDialler::Start(CallEventSink& sink, ModemList* list, DiallerFailure* failure) {
  log_.push_back("start");
  sink_ = &sink;
  if (failureText != nullptr) {
    failure->title = "TAPI ERROR";
    std::snprintf(failure->text, sizeof failure->text, "%s", failureText);
    return false;
  }
  *list = ModemList{};
  for (const std::string& name : modems) {
    // Names beyond kMaxModems are dropped, so the list is never overrun.
    if (list->count == kMaxModems) break;
    std::snprintf(list->names[list->count++], kModemNameCapacity, "%s", name.c_str());
  }
  return true;
}

bool ScriptedDialler::Dial(int modem, const char* number, DialMethod method, std::uint32_t* call,
                           DiallerFailure* failure) {
  log_.push_back("dial " + std::to_string(modem) + " " +
                 (method == DialMethod::Pulse ? "pulse " : "tone ") + number);
  if (dialFailure != nullptr) {
    failure->title = "TAPI ERROR";
    std::snprintf(failure->text, sizeof failure->text, "%s", dialFailure);
    return false;
  }
  *call = nextCall_++;
  lastCall = *call;
  return true;
}

void ScriptedDialler::HangUp(std::uint32_t call) {
  ++hangUps;
  log_.push_back("hangup " + std::to_string(call));
}

void ScriptedDialler::Stop() {
  log_.push_back("stop");
}

void ScriptedDialler::Send(const CallEvent& event) {
  if (sink_ != nullptr) sink_->OnCallEvent(event);
}

void ScriptedDialler::SendConnected(bool rateKnown, std::uint32_t rate) {
  CallEvent event = Event(CallEventKind::Connected);
  // A channel that will not open is not put in the event, which still goes out.
  if (dataChannel != nullptr &&
      (dataChannel->IsOpen() || dataChannel->Open("modem") == DeviceOutcome::Ok)) {
    event.channel = dataChannel;
  }
  event.rateKnown = rateKnown;
  event.rate = rate;
  Send(event);
}

std::vector<std::string> ScriptedDialler::TakeLog() {
  std::vector<std::string> taken;
  // The swap leaves the log empty, so each call returns only what came since the last.
  taken.swap(log_);
  return taken;
}
