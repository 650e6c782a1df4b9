// A valid reply decoded into its kind's values and handed on as the one
// PollEvents call of that kind: the poll thread's last step for an answered
// request, and the way a test hands on the bytes of a reply.
#pragma once
#include <cstdint>

#include "link/poll_events.h"
#include "link/request_kind.h"
#include "link/session_number.h"

// The reply's bytes are not kept. A read whose bytes do not decode is
// handed on as ReplyNotDecoded; the echo of a write other than
// WriteFilterSwitch, and a RemoteConnect's answer, are not examined. A kind
// outside the 16 hands nothing on.
void HandOnReply(PollEvents& events, RequestKind kind, const std::uint8_t* reply,
                 std::uint32_t length, const ReplyOrigin& origin);
