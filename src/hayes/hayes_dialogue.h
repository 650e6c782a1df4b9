// The dialogue of one modem call in the phases of a dialect: before each
// call the modem is brought to a known profile (the check up to its tries,
// the reset, the profile, each waiting for its OK), then the number is
// dialled; results are read in both forms whatever the stored profile. On
// CONNECT the port becomes the call's data channel, watched while the call
// is up. The hang-up drops DTR for a moment, then, unless that ended the
// call, escapes between guard times and sends the hang-up only once the
// modem is in command mode; a hang-up that nothing confirms closes the port.
//
// Not thread-safe: the dialler (hayes_dialler.h) holds its lock around every
// call. Events are posted to a queue that the dialler delivers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "connection/dialler.h"
#include "hayes/hayes_channel.h"
#include "hayes/hayes_dialect.h"
#include "hayes/hayes_events.h"
#include "hayes/hayes_lines.h"
#include "hayes/hayes_results.h"
#include "hayes/hayes_times.h"
#include "link/clock.h"
#include "link/line_log_sink.h"
#include "link/serial_device.h"

constexpr std::size_t kHayesCommandCapacity = 64;
constexpr std::size_t kHayesPortNameCapacity = 16;

class HayesDialogue {
 public:
  HayesDialogue(SerialDevice& port, Clock& clock, const HayesTimes& times,
                const HayesDialect& dialect, CallEventQueue& events);

  // The profile command that replaces the dialect's, already checked.
  void SetProfile(const char* command);
  void SetLog(LineLogSink* log) { log_ = log; }

  // Call `call` on the modem at `portName`; it dials once an earlier call
  // has been hung up. Every outcome is an event of `call`.
  void Place(std::uint32_t call, const char* portName, const char* number, bool pulse);
  // Gives `call` up: hangs it up if it is under way, and frees the modem.
  void HangUp(std::uint32_t call);
  // One tick: reads the modem, keeps the time-outs, watches the line.
  void Advance(std::uint32_t now);
  // The end of the program: the hang-up runs here within its bound, then
  // the port is closed whatever the modem did.
  void Finish();

 private:
  enum class Phase {
    Closed,        // port closed
    Idle,          // command mode, no call in progress
    Checking,      // the check sent
    SettingUp,     // a set-up command sent
    Dialling,      // the dial sent
    BusyTone,      // the far end is busy; the call goes down a moment later
    Connected,     // the port is the data channel
    CarrierLost,   // the far end hung up; the call waits to be given up
    WaitChannel,   // hanging up: the link gives the channel back
    DtrDropped,    // hanging up: DTR off for a moment
    GuardBefore,   // hanging up: silence before the escape
    Escaping,      // hanging up: the escape sent
    AbortingDial,  // hanging up while dialling: a key press sent
    HangingUp,     // the hang-up command sent
  };

  void ReadLines(std::uint32_t now);
  void OnResult(const char* line, std::uint32_t now);
  void OnSetUpResult(HayesResult result, std::uint32_t now);
  void OnDialResult(const HayesResultLine& result, std::uint32_t now);
  void AdvanceHangUp(std::uint32_t now);
  bool Expired(std::uint32_t now) const;
  void StartDial(std::uint32_t now);
  void SendCheck(std::uint32_t now);
  void SendSetUpCommand(std::uint32_t now);
  void SendDial(std::uint32_t now);
  void FailSetUp(const char* refused);
  void SetUpStartedACall(std::uint32_t now);
  bool CarrierOff();
  void BeginHangUp(std::uint32_t now);
  void TakePortBack();
  void DropDtr(std::uint32_t now);
  void StartEscape(std::uint32_t now);
  void SendHangUp(std::uint32_t now);
  void FinishHangUp();
  void GiveUpHangUp();
  void CallDown(CallDropCause cause);
  bool OpenPort();
  bool NoteRefusal(const char* portName, DeviceOutcome outcome);
  void ClosePortIfUnused();
  bool Send(const char* text);
  void Note(const char* text);
  void Post(CallEventKind kind, std::uint32_t call, CallDropCause cause = CallDropCause::Other);
  void Enter(Phase phase, std::uint32_t now, std::uint32_t timeout);
  const char* SetUpCommand() const;

  SerialDevice& port_;
  Clock& clock_;
  const HayesTimes& times_;
  const HayesDialect& dialect_;
  CallEventQueue& events_;
  HayesDataChannel channel_;
  LineLogSink* log_ = nullptr;
  char profile_[kHayesCommandCapacity] = {};

  Phase phase_ = Phase::Closed;
  std::uint32_t deadline_ = 0;
  int tries_ = 0;                 // of the check
  int setUpStep_ = 0;             // 0: the reset, 1: the profile
  bool hangUpConfirmed_ = false;  // OK, NO CARRIER or the carrier gone while hanging up
  std::uint32_t lastSent_ = 0;    // when a command last went to the modem
  HayesLines lines_;

  char heldPort_[kHayesPortNameCapacity] = {};  // the modem the held call uses
  char openPort_[kHayesPortNameCapacity] = {};  // the modem whose port is open
  std::uint32_t heldCall_ = 0;                  // holds the modem until it is given up
  std::uint32_t call_ = 0;                      // the call being placed or up
  bool callActive_ = false;                     // placed and not yet over
  bool callEnding_ = false;                     // a hang-up is in progress or done
  bool dialWaiting_ = false;                    // placed while an earlier hang-up still runs
  std::uint32_t endingCall_ = 0;                // the call being hung up
  char number_[24] = {};
  bool pulse_ = true;
  std::uint32_t rate_ = 0;
};
