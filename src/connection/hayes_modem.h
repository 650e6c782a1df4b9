// The program's own telephony for systems without a usable one: Hayes
// modems on serial ports named in the settings ("Modem0".."Modem8", each a
// port name such as "COM3"). It places the call with AT commands (ATDP and
// the number), reports the call's progress as the same line events as the
// system's telephony, hands the port over as the data channel on CONNECT,
// notices the carrier drop (DCD where the port reports it, the modem's
// NO CARRIER in the data otherwise) and hangs up with "+++" and ATH.
//
// The dialogue advances and its events are delivered on each Poll (the
// PeekTimer tick, on the interface thread), so line events arrive there
// exactly as the system's telephony delivers them while the thread takes its
// messages. The port is read without waiting. The poll thread may drop the
// call and close the line (its teardown): a lock of its own, held for a few
// steps and never while an event is delivered, keeps the state whole.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "connection/modem_link.h"
#include "connection/settings_store.h"
#include "connection/telephony.h"
#include "link/serial_device.h"

class HayesClock {
 public:
  virtual ~HayesClock() = default;
  virtual std::uint32_t NowMs() = 0;
  virtual void Sleep(std::uint32_t milliseconds) = 0;
};

// The steady clock of the standard library.
class SteadyHayesClock final : public HayesClock {
 public:
  std::uint32_t NowMs() override;
  void Sleep(std::uint32_t milliseconds) override;
};

// Times of the AT dialogue, in milliseconds.
struct HayesTimes {
  std::uint32_t commandAnswer = 2000;  // "OK" to AT or ATH
  std::uint32_t dialAnswer = 60000;    // the result of ATDP
  std::uint32_t escapeGuard = 1100;    // silence before and after "+++"
  std::uint32_t escapeAnswer = 1500;   // "OK" after the guard that follows "+++"
  std::uint32_t channelRelease = 5000; // the channel given back (longer than any read)
  std::uint32_t shutdownLimit = 8000;  // the hang-up at the end of the program
  std::uint32_t busyTone = 1000;       // "busy" shown before the call is reported ended
};

// The data channel of a connected call: the modem's port as the link uses
// it. Closing it gives the port back to the modem layer. It watches for the
// carrier drop as the poll thread uses it: the modem's "NO CARRIER" in the
// bytes read, and the DCD line after each read and purge (a port that never
// showed the carrier on tells nothing). Only the poll thread touches the
// port while the call is up, so a port whose calls are serialised never
// holds up the interface thread.
class HayesDataChannel final : public SerialDevice {
 public:
  explicit HayesDataChannel(SerialDevice& port) : port_(port) {}
  void Hand() {
    carrierLost_.store(false);
    matched_ = 0;
    carrierSeen_ = false;
    open_.store(true);
  }
  bool CarrierLost() const { return carrierLost_.load(); }

  bool Open(const char*) override { return false; }
  // The line settings belong to the modem's port; a data channel keeps them.
  bool ApplyLineSettings() override { return open_.load(); }
  bool ApplyTimeouts(const LinkTimeouts& timeouts) override;
  // Reads what is waiting first, so that a "NO CARRIER" is seen, not purged.
  void FlushAndPurge() override;
  bool Write(const std::uint8_t* bytes, std::uint32_t count) override;
  bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override;
  void AbortPending() override;
  // Gives the port back to the modem layer, which hangs up on it: an abort
  // that ended the link's last step does not outlive the channel.
  void Close() override {
    open_.store(false);
    port_.ClearAbort();
  }
  bool IsOpen() const override { return open_.load(); }

 private:
  void Scan(const std::uint8_t* bytes, std::uint32_t count);
  void CheckCarrier();

  SerialDevice& port_;
  std::atomic<bool> open_{false};
  std::atomic<bool> carrierLost_{false};
  LinkTimeouts timeouts_;
  std::size_t matched_ = 0;    // poll thread only
  bool carrierSeen_ = false;  // poll thread only
};

class HayesTelephony final : public Telephony {
 public:
  static constexpr std::size_t kPortNameCapacity = 16;
  static constexpr std::size_t kLineCapacity = 64;

  HayesTelephony(SerialDevice& port, HayesClock& clock, const HayesTimes& times = HayesTimes{});

  // Before Initialize: a modem on serial port `portName` (cut to 15
  // characters); at most nine. The line names are "Hayes modem (COM3)".
  bool AddModem(const char* portName);
  int ModemCount() const { return modemCount_; }

  std::uint32_t Initialize(LineEventSink& sink, const char* applicationName,
                           std::uint32_t* appHandle, std::uint32_t* deviceCount) override;
  std::uint32_t GetProviderList(std::uint32_t apiVersion, std::uint8_t* record) override;
  std::uint32_t NegotiateApiVersion(std::uint32_t appHandle, std::uint32_t device,
                                    std::uint32_t lowest, std::uint32_t highest,
                                    std::uint32_t* version) override;
  std::uint32_t GetDevCaps(std::uint32_t appHandle, std::uint32_t device, std::uint32_t version,
                           std::uint8_t* record) override;
  std::uint32_t Open(std::uint32_t appHandle, std::uint32_t device, std::uint32_t version,
                     std::uint32_t* line) override;
  std::uint32_t MakeCall(std::uint32_t line, std::uint32_t* call, const char* dialString,
                         const CallParams& params) override;
  std::uint32_t GetDataChannel(std::uint32_t call, SerialDevice** channel) override;
  std::uint32_t GetCallInfo(std::uint32_t call, CallInfo* info) override;
  std::uint32_t Drop(std::uint32_t call) override;
  std::uint32_t DeallocateCall(std::uint32_t call) override;
  std::uint32_t Close(std::uint32_t line) override;
  std::uint32_t Shutdown(std::uint32_t appHandle) override;
  void Poll() override;

 private:
  enum class Phase {
    Closed,         // port closed
    Idle,           // command mode, no call in progress
    Checking,       // "AT" sent
    Dialling,       // "ATDP..." sent
    BusyTone,       // the far end is busy; the call ends a moment later
    Connected,      // the port is the data channel
    CarrierLost,    // the far end hung up; the call waits to be dropped
    WaitChannel,    // dropping: the link gives the channel back
    GuardBefore,    // dropping: silence before "+++"
    Escaping,       // dropping: "+++" sent
    AbortingDial,   // dropping while dialling: a key press sent
    HangingUp,      // "ATH" sent
  };

  void Advance(std::uint32_t now);
  void ReadLines(std::uint32_t now);
  void OnResult(const char* line, std::uint32_t now);
  bool Expired(std::uint32_t now) const;
  void StartDial(std::uint32_t now);
  void BeginHangUp(std::uint32_t now);
  void SendHangUp(std::uint32_t now);
  void FinishHangUp();
  void EndCallSetUp(std::uint32_t disconnectMode);
  bool OpenPort();
  void ClosePortIfUnused();
  bool Send(const char* text);
  void Post(std::uint32_t device, std::uint32_t message, std::uint32_t p1, std::uint32_t p2 = 0);
  void Enter(Phase phase, std::uint32_t now, std::uint32_t timeout);

  std::mutex mutex_;  // over everything below; never held across a delivery
  SerialDevice& port_;
  HayesClock& clock_;
  HayesTimes times_;
  HayesDataChannel channel_;
  LineEventSink* sink_ = nullptr;

  char ports_[kMaxModems][kPortNameCapacity] = {};
  int modemCount_ = 0;
  int portModem_ = -1;  // the modem whose port is open

  Phase phase_ = Phase::Closed;
  std::uint32_t deadline_ = 0;
  char lineBuffer_[kLineCapacity] = {};
  std::size_t lineLength_ = 0;
  bool lineOverflow_ = false;

  bool lineOpen_ = false;
  std::uint32_t line_ = 0;
  int lineModem_ = -1;
  bool callActive_ = false;  // placed and not yet deallocated or idle
  bool callEnding_ = false;  // a drop is in progress or done
  bool dialWaiting_ = false; // placed while an earlier hang-up still runs
  std::uint32_t call_ = 0;
  std::uint32_t nextHandle_ = 1;
  std::uint32_t nextRequest_ = 1;
  std::uint32_t makeCallRequest_ = 0;
  std::uint32_t dropRequest_ = 0;
  std::uint32_t endingCall_ = 0;         // the call being hung up
  std::uint32_t endingDropRequest_ = 0;  // its drop request, 0 for none
  char number_[24] = {};
  bool pulse_ = true;
  std::uint32_t rate_ = 0;

  static constexpr int kEventCapacity = 16;
  LineEvent events_[kEventCapacity] = {};
  int eventHead_ = 0;
  int eventCount_ = 0;
};

// Start-up: the modems named by "Modem0".."Modem8" in the settings, in that
// order; a missing or empty value is skipped.
void LoadHayesModems(SettingsStore& settings, HayesTelephony& telephony);
