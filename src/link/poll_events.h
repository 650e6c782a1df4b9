// What the poll thread hands on to the rest of the program: valid replies by
// kind, the final failure of a RemoteConnect, and the loss of the link.
#pragma once
#include <cstdint>

#include "link/request_kind.h"
#include "link/session_number.h"

// How one attempt of a request ended.
enum class AttemptOutcome : std::uint8_t {
  Answered,    // a reply of the expected length with a matching checksum
  Short,       // fewer bytes than the reply's length came before the time-out
  Checksum,    // the whole length came, its checksum does not match
  ReadError,   // the read itself failed, or the link was released under it
  WriteError,  // the frame could not be written whole
  Discarded,   // a disconnected reset discarded the request: nothing sent or handed on
  Exception,   // the controller answered with an exception reply (function code + 0x80)
  Mismatch,    // the whole length came with a good checksum, for another function code
};

// One attempt as the poll thread saw it.
struct AttemptRecord {
  RequestKind kind;
  AttemptOutcome outcome;
  const std::uint8_t* frame;  // the request as written
  std::uint32_t frameLength;
  const std::uint8_t* reply;  // the bytes the read gave
  std::uint32_t replyLength;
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
  // Every attempt as it ends, before its reply is handed on, with the bytes
  // the read gave (none when nothing was read). A stop request ends an
  // attempt without an outcome.
  virtual void AttemptEnded(const AttemptRecord& record) { static_cast<void>(record); }

  // The same events with the generation of the link the request was taken
  // for (LinkHandle::Generation), so that a handler acts only on that link.
  // By default they forward to the events above.
  virtual void HandleReplyOnLink(RequestKind kind, const std::uint8_t* reply,
                                 std::uint32_t length, std::uint32_t linkGeneration) {
    static_cast<void>(linkGeneration);
    HandleReply(kind, reply, length);
  }
  // The same with the whole origin: the link generation, the session the
  // request was queued in and the change it carries, so that a handler
  // presents only while that session and link are current and ends only the
  // change it confirms. The poll thread calls this one; by default it
  // forwards to HandleReplyOnLink.
  virtual void HandleReplyFrom(RequestKind kind, const std::uint8_t* reply, std::uint32_t length,
                               const ReplyOrigin& origin) {
    HandleReplyOnLink(kind, reply, length, origin.linkGeneration);
  }
  // The link of `linkGeneration` failed: it is released already; the
  // teardown is for that link only, never for one opened since.
  virtual void LinkFailedOn(std::uint32_t linkGeneration) {
    static_cast<void>(linkGeneration);
    LinkFailed();
  }
};
