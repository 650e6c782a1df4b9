// What the poll thread hands on to the rest of the program: each valid reply
// decoded, with its origin, the final failure of a RemoteConnect, and the
// loss of the link.
#pragma once
#include <cstdint>

#include "link/measurement_replies.h"
#include "link/request_kind.h"
#include "link/session_number.h"
#include "link/setpoint_replies.h"

// How one attempt of a request ended.
enum class AttemptOutcome : std::uint8_t {
  Answered,    // a reply of the expected length with a matching checksum
  Short,       // fewer bytes than the reply's length came before the time-out
  Checksum,    // the whole length came, its checksum does not match
  ReadError,   // the read itself failed, or the link was released under it
  WriteError,  // the frame could not be written whole
  Discarded,   // a disconnected reset or the session's end discarded the request: nothing
               // more sent or handed on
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
  ReplyOrigin origin;  // the request's link, session and change
};

// A short name of the outcome: "answered", "short", "checksum", ...
const char* AttemptOutcomeName(AttemptOutcome outcome);

// The replies come decoded (link/hand_on_reply.h), one call per reply, each
// with its origin: the generation of the link its request was taken for, the
// session it was queued in and the change it carries, so that a handler
// presents only while that session and link are current and ends only the
// change it confirms. All on the poll thread, which waits for each call.
class PollEvents {
 public:
  virtual ~PollEvents() = default;
  // The controller answered a RemoteConnect: the session may open.
  virtual void RemoteConnectAnswered(const ReplyOrigin& origin) = 0;
  virtual void MeasurementsRead(const Measurements& values, const ReplyOrigin& origin) = 0;
  virtual void PowerStatusRead(const PowerStatus& status, const ReplyOrigin& origin) = 0;
  virtual void RefsRead(const SetpointRefs& refs, const ReplyOrigin& origin) = 0;
  virtual void ParametersRead(const RegulatorParameters& parameters, const ReplyOrigin& origin) = 0;
  virtual void FilterSettingsRead(const FilterSettings& settings, const ReplyOrigin& origin) = 0;
  // The echo of WriteFilterSwitch: the low byte of the value written.
  virtual void FilterSwitchEchoed(std::uint8_t value, const ReplyOrigin& origin) = 0;
  // The echo of any other write (the setpoints, the mode, the Svrl steps, a
  // valve, the parameters, the filter settings): nothing in it is read; it
  // confirms the write of `kind`.
  virtual void WriteEchoed(RequestKind kind, const ReplyOrigin& origin) = 0;
  // A valid reply of `kind` whose values cannot be decoded (not its kind's
  // length): handed on, but it has nothing to present.
  virtual void ReplyNotDecoded(RequestKind kind, const ReplyOrigin& origin) = 0;

  // Five attempts of a RemoteConnect failed: the not-available display.
  virtual void RemoteConnectFailed() = 0;
  // Five attempts of any other request failed on the link of
  // `linkGeneration` (LinkHandle::Generation), which is released already:
  // the disconnected reset, with the poll thread's input attached to the
  // interface thread's, for that link only, never for one opened since.
  virtual void LinkFailedOn(std::uint32_t linkGeneration) = 0;
  // Every attempt as it ends, before its reply is handed on, with the bytes
  // the read gave (none when nothing was read). A stop request ends an
  // attempt without an outcome.
  virtual void AttemptEnded(const AttemptRecord& record) { static_cast<void>(record); }
  // A request of `kind` taken from the queue after its session had ended:
  // dropped unsent, without an attempt.
  virtual void RequestDropped(RequestKind kind, const ReplyOrigin& origin) {
    static_cast<void>(kind);
    static_cast<void>(origin);
  }
};
