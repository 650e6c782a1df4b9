// A scripted dialler: modems a test names, a start-up or a dial a test can
// make fail, an ordered log of every call made, and call events a test sends
// as a dialler would deliver them.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "connection/dialler.h"
#include "link/serial_device.h"

class ScriptedDialler final : public Dialler {
 public:
  bool Start(CallEventSink& sink, ModemList* modems, DiallerFailure* failure) override;
  bool Dial(int modem, const char* number, DialMethod method, std::uint32_t* call,
            DiallerFailure* failure) override;
  void HangUp(std::uint32_t call) override;
  void Stop() override;

  // Sends an event of kind `kind` for the call of now (or `call`).
  void Send(const CallEvent& event);
  void Send(CallEventKind kind, CallDropCause cause = CallDropCause::Other) {
    Send(Event(kind, cause));
  }
  CallEvent Event(CallEventKind kind, CallDropCause cause = CallDropCause::Other) const {
    CallEvent event;
    event.kind = kind;
    event.call = lastCall;
    event.cause = cause;
    return event;
  }
  // Connected with the data channel (opened as "modem") and the rate.
  void SendConnected(bool rateKnown = true, std::uint32_t rate = 9600);
  std::vector<std::string> TakeLog();

  std::vector<std::string> modems;
  const char* failureText = nullptr;  // Start fails with this
  const char* dialFailure = nullptr;  // Dial fails with this
  SerialDevice* dataChannel = nullptr;
  std::uint32_t lastCall = 0;
  std::atomic<int> hangUps{0};

 private:
  CallEventSink* sink_ = nullptr;
  std::uint32_t nextCall_ = 1;
  std::vector<std::string> log_;
};
