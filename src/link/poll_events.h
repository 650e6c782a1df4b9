// What the poll thread hands on to the rest of the program: valid replies by
// kind, the final failure of a RemoteConnect, and the loss of the link.
#pragma once
#include <cstdint>

#include "link/request_kind.h"

class PollEvents {
 public:
  virtual ~PollEvents() = default;
  // A reply of the expected length with a matching checksum, slave address first.
  virtual void HandleReply(RequestKind kind, const std::uint8_t* reply, std::uint32_t length) = 0;
  // Five attempts of a RemoteConnect failed: the not-available display.
  virtual void RemoteConnectFailed() = 0;
  // Five attempts of any other request failed: release the link, then the
  // disconnected reset with the poll thread's input attached to the
  // interface thread's.
  virtual void LinkFailed() = 0;
};
