// What the poll thread hands on to the rest of the program: valid replies by
// kind, the final failure of a RemoteConnect, and the loss of the link.
#pragma once
#include <cstdint>

#include "link/request_kind.h"

// How one attempt of a request ended.
enum class AttemptOutcome : std::uint8_t {
  Answered,    // a reply of the expected length with a matching checksum
  Short,       // fewer bytes than the reply's length came before the time-out
  Checksum,    // the whole length came, its checksum does not match
  ReadError,   // the read itself failed, or the link was released under it
  WriteError,  // the frame could not be written whole
  Discarded,   // a disconnected reset discarded the request: nothing sent or handed on
};

// A short name of the outcome: "answered", "short", "checksum", ...
const char* AttemptOutcomeName(AttemptOutcome outcome);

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
  // Every attempt as it ends, before its reply is handed on. A stop request
  // ends an attempt without an outcome.
  virtual void AttemptEnded(RequestKind kind, AttemptOutcome outcome) {
    static_cast<void>(kind);
    static_cast<void>(outcome);
  }
};
