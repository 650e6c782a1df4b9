// The modem connection over the dialler seam: the modem entries of the
// device list at start, the call placed by "Ok", the call's events turned
// into status texts and the lifecycle's steps, and the release and the end
// of the call. Interface thread, except ReleaseModemCall (either thread,
// under the lifecycle's release guard).
#pragma once
#include <cstddef>
#include <cstdint>

#include "connection/dialler.h"
#include "screen/control_table.h"
#include "screen/controls.h"

struct ConnectionContext;

// What is known of the modem call of now, for the journal and the status
// bar: the modem, the number dialled and, once connected, the rate.
struct ModemCallFacts {
  char modem[kModemNameCapacity] = {};
  char number[kPhoneNumberLength + 1] = {};
  bool rateKnown = false;
  std::uint32_t rate = 0;
};

// The modem state, created once by the program and by each test afresh.
struct ModemLink {
  explicit ModemLink(Dialler& d) : dialler(d) {}

  Dialler& dialler;
  bool startTried = false;  // the end of the program stops the dialler only then
  ModemList modems;         // the listed ones, in device-list order from position 2

  // The call of this attempt, from "Ok" until it is released or ends; 0 for
  // none. Under the release guard: the poll thread's teardown releases it.
  std::uint32_t call = 0;
  bool callLive = false;          // its progress events still speak
  bool placementPending = false;  // Placed or NotPlaced not yet reported
  // The call of the latest attempt, until the next "Ok": a hang-up that ends
  // after its release may still say so, no older one.
  std::uint32_t latestCall = 0;
  ModemCallFacts facts;
};

// Start-up: the dialler's modems appended to the device list (which holds
// COM1 and COM2 already). False with the failure (the program ends).
bool StartModems(ModemLink& modem, Controls& controls, CallEventSink& sink,
                 DiallerFailure* failure);
// "Ok" with the modem at device-list `position` (2..10): dials the number
// field's text. False with the failure when the modem cannot be had (the
// caller shows the box and ends the program).
bool DialModem(ConnectionContext& context, int position, DiallerFailure* failure);
// A new attempt of any kind: older calls say nothing more.
void ForgetLatestCall(ModemLink& modem);
// The dialler's event: the status text and the lifecycle's step it means.
void ModemCallEvent(ConnectionContext& context, const CallEvent& event);
// Gives the call of this attempt up, if there is one.
void ReleaseModemCall(ModemLink& modem);
// The end of the program: the call given up, the dialler stopped.
void StopModems(ModemLink& modem);
