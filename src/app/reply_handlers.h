// The handlers of the valid replies by request kind, other than RemoteConnect
// (the connection lifecycle's success handler). The measurement, status,
// setpoint, parameter and confirmation handlers fill this table in.
#pragma once
#include <cstdint>

#include "link/request_kind.h"

class Terminal;

using ReplyHandler = void (*)(Terminal& terminal, const std::uint8_t* reply, std::uint32_t length);

// The handler of `kind`, or null when a valid reply is the whole result.
ReplyHandler ReplyHandlerFor(RequestKind kind);
