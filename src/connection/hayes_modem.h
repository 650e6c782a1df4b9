// The program's own telephony for systems without a usable one: Hayes
// modems on serial ports named in the settings ("Modem0".."Modem8", each a
// port name such as "COM3"). Before each call it brings the modem to a known
// profile: "AT" (up to three tries), then the set-up commands ("ATZ" and
// "ATE0V1Q0X4&C1&D2", the second replaceable by "ModemInit"), each waiting
// for its OK; then it dials with ATDP and the number. Results are read in
// both forms (verbose and numeric), whatever the stored profile. It reports
// the call's progress as the same line events as the system's telephony,
// hands the port over as the data channel on CONNECT, and watches the line
// while the call is up: DCD on every tick where the port reports it, and
// what the modem sends while no request is under way (NO CARRIER). The
// hang-up drops DTR for a second, then, unless that ended the call, escapes
// with "+++" between guard times and sends ATH only once the modem is in
// command mode; a hang-up that nothing confirms closes the port.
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

#include "connection/hayes_results.h"
#include "connection/modem_link.h"
#include "connection/settings_store.h"
#include "connection/telephony.h"
#include "link/clock.h"
#include "link/line_log_sink.h"
#include "link/serial_device.h"

// Times of the AT dialogue, in milliseconds.
struct HayesTimes {
  std::uint32_t commandAnswer = 2000;  // the result of AT, a set-up command or ATH
  int checkTries = 3;                  // "AT" sent at most this often
  std::uint32_t dialAnswer = 60000;    // the result of ATDP
  std::uint32_t dtrDrop = 1000;        // DTR held off to end the call
  // Silence before and after "+++": more than the common S12 of 50 (1 s).
  std::uint32_t escapeGuard = 1200;
  std::uint32_t escapeAnswer = 1500;   // "OK" after the guard that follows "+++"
  std::uint32_t channelRelease = 5000; // the channel given back (longer than any read)
  std::uint32_t shutdownLimit = 2600;  // the hang-up at the end of the program
  std::uint32_t busyTone = 1000;       // "busy" shown before the call is reported ended
  // A request's frame written and its reply not read after this long: the
  // request was given up, the line may be watched again.
  std::uint32_t exchangeLimit = 3000;
};

// The set-up commands before each dial; the second is "ModemInit" when set.
constexpr char kModemReset[] = "ATZ";
constexpr char kDefaultModemInit[] = "ATE0V1Q0X4&C1&D2";
constexpr char kModemInitValue[] = "ModemInit";
constexpr std::size_t kModemInitCapacity = 64;

// The data channel of a connected call: the modem's port as the link uses
// it. Closing it gives the port back to the modem layer. It watches for the
// carrier drop: the modem's "NO CARRIER" in the bytes read, and the DCD line
// (a port that never showed the carrier on tells nothing). The link's steps
// and the layer's watch take turns on the port under a lock of their own;
// the watch never waits for it and never reads while a request's frame is
// written and its reply not yet read.
class HayesDataChannel final : public SerialDevice {
 public:
  HayesDataChannel(SerialDevice& port, Clock& clock, const HayesTimes& times)
      : port_(port), clock_(clock), times_(times) {}
  void Hand();
  bool CarrierLost() const { return carrierLost_.load(); }
  bool CarrierSeen() const { return carrierSeen_.load(); }
  // Interface thread, each tick while the call is up: DCD, and what the
  // modem has sent if no step or request is under way.
  void Watch();
  // When the link last wrote to the modem.
  std::uint32_t LastWriteMs() const { return lastWrite_.load(); }

  // Handed over by the modem layer, never opened by name.
  DeviceOutcome Open(const char*) override { return DeviceOutcome::Missing; }
  // The line settings belong to the modem's port; a data channel keeps them.
  DeviceOutcome ApplyLineSettings() override {
    return open_.load() ? DeviceOutcome::Ok : DeviceOutcome::SettingsRefused;
  }
  DeviceOutcome ApplyTimeouts(const LinkTimeouts& timeouts) override;
  // Reads what is waiting first, so that a "NO CARRIER" is seen, not purged.
  void FlushAndPurge() override;
  bool Write(const std::uint8_t* bytes, std::uint32_t count) override;
  bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override;
  void AbortPending() override;
  // The link's step that an abort ended is over: the port serves the next.
  void ClearAbort() override { port_.ClearAbort(); }
  // Gives the port back to the modem layer, which hangs up on it: an abort
  // that ended the link's last step does not outlive the channel.
  void Close() override {
    open_.store(false);
    port_.ClearAbort();
  }
  bool IsOpen() const override { return open_.load(); }
  int CarrierDetect() override { return port_.CarrierDetect(); }

 private:
  // With step_ held: reads what is waiting without waiting for more.
  void DrainLocked();
  void Scan(const std::uint8_t* bytes, std::uint32_t count);
  void CheckCarrier();

  SerialDevice& port_;
  Clock& clock_;
  const HayesTimes& times_;
  std::mutex step_;  // one step on the port at a time: the link's or the watch's
  std::atomic<bool> open_{false};
  std::atomic<bool> carrierLost_{false};
  std::atomic<bool> carrierSeen_{false};
  std::atomic<std::uint32_t> lastWrite_{0};
  LinkTimeouts timeouts_;      // under step_
  std::size_t matched_ = 0;    // under step_
  bool exchange_ = false;      // under step_: a frame written, its reply not yet read
  std::uint32_t exchangeSince_ = 0;
};

class HayesTelephony final : public Telephony {
 public:
  static constexpr std::size_t kPortNameCapacity = 16;
  static constexpr std::size_t kLineCapacity = 64;

  HayesTelephony(SerialDevice& port, Clock& clock, const HayesTimes& times = HayesTimes{});

  // Before Initialize: a modem on serial port `portName` (cut to 15
  // characters); at most nine. The line names are "Hayes modem (COM3)".
  bool AddModem(const char* portName);
  int ModemCount() const { return modemCount_; }
  // Before Initialize: the command that replaces kDefaultModemInit. Printable
  // characters only, without the line end; "AT" is put in front when it
  // lacks one. False (the default stays) for an empty or unusable text.
  bool SetModemInit(const char* command);
  // The diagnostic line log for the modem's dialogue; null for none.
  void SetLog(LineLogSink* log) { log_ = log; }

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
  std::size_t RefusedCommand(char* buffer, std::size_t capacity) override;

 private:
  enum class Phase {
    Closed,         // port closed
    Idle,           // command mode, no call in progress
    Checking,       // "AT" sent
    SettingUp,      // a set-up command sent
    Dialling,       // "ATDP..." sent
    BusyTone,       // the far end is busy; the call ends a moment later
    Connected,      // the port is the data channel
    CarrierLost,    // the far end hung up; the call waits to be dropped
    WaitChannel,    // dropping: the link gives the channel back
    DtrDropped,     // dropping: DTR off for a moment
    GuardBefore,    // dropping: silence before "+++"
    Escaping,       // dropping: "+++" sent
    AbortingDial,   // dropping while dialling: a key press sent
    HangingUp,      // "ATH" sent
  };

  void Advance(std::uint32_t now);
  void ReadLines(std::uint32_t now);
  void OnResult(const char* line, std::uint32_t now);
  void OnSetUpResult(HayesResult result, std::uint32_t now);
  void OnDialResult(const HayesResultLine& result, std::uint32_t now);
  bool Expired(std::uint32_t now) const;
  void StartDial(std::uint32_t now);
  void SendCheck(std::uint32_t now);
  void SendSetUpCommand(std::uint32_t now);
  void SendDial(std::uint32_t now);
  void FailSetUp(std::uint32_t reason, const char* refused);
  bool CarrierOff();
  void BeginHangUp(std::uint32_t now);
  void TakePortBack();
  void DropDtr(std::uint32_t now);
  void StartEscape(std::uint32_t now);
  void SendHangUp(std::uint32_t now);
  void FinishHangUp();
  void GiveUpHangUp();
  void EndCallSetUp(std::uint32_t disconnectMode);
  void Note(const char* text);
  bool OpenPort();
  // The line log's "open COM3: busy"; false, for OpenPort to give.
  bool NoteRefusal(const char* portName, DeviceOutcome outcome);
  void ClosePortIfUnused();
  bool Send(const char* text);
  void Post(std::uint32_t device, std::uint32_t message, std::uint32_t p1, std::uint32_t p2 = 0);
  void Enter(Phase phase, std::uint32_t now, std::uint32_t timeout);

  std::mutex mutex_;  // over everything below; never held across a delivery
  SerialDevice& port_;
  Clock& clock_;
  HayesTimes times_;
  HayesDataChannel channel_;
  LineEventSink* sink_ = nullptr;

  char ports_[kMaxModems][kPortNameCapacity] = {};
  int modemCount_ = 0;
  int portModem_ = -1;  // the modem whose port is open

  char modemInit_[kModemInitCapacity] = {};
  LineLogSink* log_ = nullptr;

  Phase phase_ = Phase::Closed;
  std::uint32_t deadline_ = 0;
  int tries_ = 0;           // of "AT"
  int setUpStep_ = 0;       // the set-up command sent
  bool hangUpConfirmed_ = false;  // OK, NO CARRIER or the carrier gone while hanging up
  char refused_[kModemInitCapacity] = {};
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
