// The program's own dialler for systems without a usable telephony: Hayes
// modems on serial ports named in the settings ("Modem0".."Modem8", each a
// port name such as "COM3"), spoken to in a dialect (hayes_dialect.h) by the
// dialogue of hayes_dialogue.h.
//
// The dialogue advances and its events are delivered on each Tick (the
// PeekTimer tick, on the interface thread), as the system's telephony
// delivers its events while that thread takes its messages. The port is read
// without waiting. The poll thread may hang the call up (its teardown): a
// lock of the dialler's own, held for a few steps and never while an event
// is delivered, keeps the state whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "connection/dialler.h"
#include "hayes/hayes_dialect.h"
#include "hayes/hayes_dialogue.h"
#include "hayes/hayes_times.h"
#include "link/clock.h"
#include "link/line_log_sink.h"
#include "link/serial_device.h"

class HayesDialler final : public Dialler {
 public:
  HayesDialler(SerialDevice& port, Clock& clock, const HayesTimes& times = HayesTimes{},
               const HayesDialect& dialect = StandardHayesDialect());

  // Before Start: a modem on serial port `portName` (cut to 15 characters);
  // at most nine. The modems are named "Hayes modem (COM3)".
  bool AddModem(const char* portName);
  int ModemCount() const { return modemCount_; }
  // Before Start: the command that replaces the dialect's profile; false
  // (the dialect's stays) for a text the profile cannot be (ModemInitIsUsable).
  bool SetModemInit(const char* command);
  // The diagnostic line log for the modem's dialogue; null for none.
  void SetLog(LineLogSink* log);

  bool Start(CallEventSink& sink, ModemList* modems, DiallerFailure* failure) override;
  bool Dial(int modem, const char* number, DialMethod method, std::uint32_t* call,
            DiallerFailure* failure) override;
  void HangUp(std::uint32_t call) override;
  void Tick() override;
  void Stop() override;

 private:
  std::mutex mutex_;  // over everything below; never held across a delivery
  Clock& clock_;
  HayesTimes times_;
  CallEventQueue events_;
  HayesDialogue dialogue_;
  CallEventSink* sink_ = nullptr;
  char ports_[kMaxModems][kHayesPortNameCapacity] = {};
  int modemCount_ = 0;
  std::uint32_t nextCall_ = 1;
};
