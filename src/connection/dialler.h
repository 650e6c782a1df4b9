// The dialler seam: what a modem call needs of whoever places it, the
// system's telephony (win32/tapi_dialler_win32) or the program's own Hayes
// layer (hayes/). The modem link lists the modems, dials a number and hangs
// up; the dialler reports the call's events. The records, versions and
// error codes of a telephony stay behind it.
//
// Threads: Start, Dial, Tick and Stop on the interface thread; HangUp on
// either thread (the poll thread's teardown releases the call too). Events
// reach the sink on the interface thread, never while a lock of the dialler
// is held, so the sink may call back in.
#pragma once
#include <cstddef>
#include <cstdint>

#include "link/serial_device.h"

constexpr int kMaxModems = 9;                   // device-list positions 2 to 10
constexpr std::size_t kModemNameCapacity = 80;  // a device-list entry as read back
constexpr std::size_t kRefusedCommandCapacity = 64;

enum class DialMethod : std::uint8_t { Pulse, Tone };

// Why a call went down, before or after it connected.
enum class CallDropCause : std::uint8_t {
  FarEndHungUp,  // a normal clearing
  Busy,          // the far end was busy (or, connected, the line broke)
  NoAnswer,
  NoDialTone,
  Unavailable,  // the network or the modem refused the number
  Other,
};

enum class CallEventKind : std::uint8_t {
  Placed,          // the modem took the call and dials
  NotPlaced,       // the call could not be placed; the modem stays the call's until hung up
  CommandRefused,  // after NotPlaced: the modem refused `command` of its set-up
  Dialling,
  Busy,       // the far end is busy; Dropped with Busy follows
  NoAnswer,   // the modem said the far end did not answer; Dropped follows
  Connected,  // `channel` (null when none could be had) and the rate, if known
  Dropped,    // `cause`; the call stays the program's until it hangs up
  Ended,      // the call is over and the modem free; `hangUpConfirmed` false:
              // nothing confirmed the hang-up and the port was closed on it
};

struct CallEvent {
  CallEventKind kind = CallEventKind::Ended;
  std::uint32_t call = 0;  // the call Dial gave
  CallDropCause cause = CallDropCause::Other;
  SerialDevice* channel = nullptr;  // open; closing it gives it back to the dialler
  bool rateKnown = false;
  std::uint32_t rate = 0;  // bit/s
  bool hangUpConfirmed = true;
  char command[kRefusedCommandCapacity] = {};
};

class CallEventSink {
 public:
  virtual ~CallEventSink() = default;
  virtual void OnCallEvent(const CallEvent& event) = 0;
};

// The modems that can place a data call, in the dialler's order.
struct ModemList {
  int count = 0;
  char names[kMaxModems][kModemNameCapacity] = {};
};

// A failure the program does not go on from: the box's title and text, in
// the dialler's own words.
struct DiallerFailure {
  const char* title = "";
  char text[160] = {};
};

class Dialler {
 public:
  virtual ~Dialler() = default;
  // Lists the modems; events go to `sink` from now on. False with the failure.
  virtual bool Start(CallEventSink& sink, ModemList* modems, DiallerFailure* failure) = 0;
  // Dials `number` (dialling characters only) on modem `modem` of the list.
  // A call, never 0, whose outcome arrives as events; a call refused at once
  // gets none. False with the failure when the modem cannot be had at all.
  virtual bool Dial(int modem, const char* number, DialMethod method, std::uint32_t* call,
                    DiallerFailure* failure) = 0;
  // Gives the call up and frees the modem, whatever state the call is in;
  // a call already ended or given up changes nothing.
  virtual void HangUp(std::uint32_t call) = 0;
  // Each PeekTimer tick: a dialler that keeps a dialogue of its own advances it.
  virtual void Tick() {}
  // The end of the program: the call given up and the dialler closed.
  virtual void Stop() = 0;
};
