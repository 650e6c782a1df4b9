// The slave side of the Modbus exchange: how long a request is, and the reply
// the controller gives to a request addressed to it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sim_state.h"

namespace regsim {

constexpr std::size_t kMaxFrameLength = 256;  // the longest RTU frame
constexpr std::size_t kMinFrameLength = 4;    // address, function code, checksum
constexpr std::size_t kExceptionReplyLength = 5;

constexpr std::uint8_t kIllegalFunction = 0x01;
constexpr std::uint8_t kIllegalDataAddress = 0x02;
constexpr std::uint8_t kIllegalDataValue = 0x03;

// The full length of a request whose first `have` bytes are given, when its
// function code (and for writes of many items, its byte count) tells it;
// 0 while it cannot be told, or for functions of no fixed layout.
std::size_t ExpectedRequestLength(const std::uint8_t* frame, std::size_t have);

// True when a frame with a good checksum has the length its function calls for.
bool RequestLengthMatches(const std::uint8_t* frame, std::size_t length);

// The reply to a well-formed request addressed to this slave (length matched,
// checksum good), checksum included: data for reads, the echo for writes, an
// exception reply otherwise. Writes change `state`. `reply` holds
// kMaxFrameLength bytes; the length of the reply is returned.
std::size_t BuildReply(SimState& state, const std::uint8_t* request, std::size_t length,
                       std::uint8_t* reply);

// The exception reply of `function` with `code`, checksum included.
std::size_t BuildExceptionReply(std::uint8_t address, std::uint8_t function, std::uint8_t code,
                                std::uint8_t* reply);

// Appends the checksum to the first `length` bytes and returns the new length.
std::size_t AppendCrc(std::uint8_t* frame, std::size_t length);

}  // namespace regsim
