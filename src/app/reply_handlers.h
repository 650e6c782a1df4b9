// The handlers of the valid replies by request kind, other than RemoteConnect
// (the connection lifecycle's success handler). The measurement, status,
// setpoint, parameter and confirmation handlers fill this table in.
//
// Each decodes on the poll thread and presents in one step of the interface
// thread; the step first asks whether the reply's session and link are still
// the current ones. A reply of an ended session or a closed link is decoded
// (and its measurements recorded) but presents nothing, enables nothing and
// ends no pending change.
#pragma once
#include <cstdint>

#include "link/request_kind.h"
#include "link/session_number.h"

class Terminal;

using ReplyHandler = void (*)(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length,
                              const ReplyOrigin& origin);

// The handler of `kind`, or null when a valid reply is the whole result.
ReplyHandler ReplyHandlerFor(RequestKind kind);
