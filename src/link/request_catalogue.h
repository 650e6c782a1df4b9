// The request catalogue: each kind's fixed Modbus request, built into its
// exact frame from the address byte and the values it carries.
#pragma once
#include <cstdint>

#include "link/request_kind.h"
#include "link/request_queue.h"
#include "link/request_sources.h"

// What the rest of the program asks of a kind besides its frame, from the
// kind's row of the catalogue: a new kind states each of these there once.
enum class CommandGroup : std::uint8_t {
  None,  // a read, or the session's probe: no operator's command
  PaSetpoints,
  QaSetpoints,
  QmSetpoints,
  Mode,
  SvrlStep,
  Valve,
  Parameters,
  FilterSwitch,
  FilterSettings,
};

struct RequestTraits {
  const char* name;         // for the line log: "WriteRegime"
  bool write;               // its reply is the controller's echo
  bool operatorCommand;     // the journal's commands, confirmed by their echo
  RingId ring;              // where the queue keeps it
  bool sentWithoutSession;  // the poll thread sends it while no session is open
  CommandGroup group;       // what the command is about (None for no command)
};

// The traits of `kind`; a code outside 1..16 is a programming error
// (asserted), answered with the traits of a read that names no kind.
RequestTraits TraitsOf(RequestKind kind);

// Fills frame, frame length, reply length and kind of `slot` for `kind`.
void BuildRequest(RequestKind kind, std::uint8_t firstArgument, std::uint8_t secondArgument,
                  const RequestValues& values, RequestSlot& slot);

// The exact length of the reply expected for a kind.
std::uint32_t ExpectedReplyLength(RequestKind kind);

// The types of the values a multiple write of `kind` carries, in wire order,
// at most `capacity` of them; 0 for any other kind.
int ValueTypesOfRequest(RequestKind kind, ValueType* types, int capacity);
