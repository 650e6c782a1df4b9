// The request catalogue: each kind's fixed Modbus request, built into its
// exact frame from the address byte and the values it carries.
#pragma once
#include <cstdint>

#include "link/request_kind.h"
#include "link/request_queue.h"
#include "link/request_sources.h"

// Fills frame, frame length, reply length and kind of `slot` for `kind`.
void BuildRequest(RequestKind kind, std::uint8_t firstArgument, std::uint8_t secondArgument,
                  const RequestValues& values, RequestSlot& slot);

// The exact length of the reply expected for a kind.
std::uint32_t ExpectedReplyLength(RequestKind kind);

// The types of the values a multiple write of `kind` carries, in wire order,
// at most `capacity` of them; 0 for any other kind.
int ValueTypesOfRequest(RequestKind kind, ValueType* types, int capacity);
