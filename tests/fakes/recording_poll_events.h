// PollEvents that record what the poll thread hands on; each event may also
// run an action of the test (for instance the teardown's reset).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "fakes/reply_kind_events.h"

struct HandledReply {
  RequestKind kind;
  std::vector<std::uint8_t> bytes;
};

class RecordingPollEvents final : public ReplyKindEvents {
 public:
  void RemoteConnectFailed() override {
    ++remoteConnectFailures;
    if (onRemoteConnectFailed) onRemoteConnectFailed();
  }
  void LinkFailedOn(std::uint32_t /*linkGeneration*/) override {
    ++linkFailures;
    if (onLinkFailed) onLinkFailed();
  }
  void AttemptEnded(const AttemptRecord& record) override {
    ReplyKindEvents::AttemptEnded(record);
    outcomes.push_back(record.outcome);
  }
  void RequestDropped(RequestKind kind, const ReplyOrigin& origin) override {
    dropped.push_back(kind);
    ReplyKindEvents::RequestDropped(kind, origin);
  }

  std::vector<HandledReply> replies;
  std::vector<AttemptOutcome> outcomes;
  std::vector<RequestKind> dropped;  // unsent: their session had ended
  int remoteConnectFailures = 0;
  int linkFailures = 0;
  std::function<void(RequestKind)> onReply;
  std::function<void()> onRemoteConnectFailed;
  std::function<void()> onLinkFailed;

 private:
  void ReplyHandedOn(RequestKind kind, const std::vector<std::uint8_t>& bytes,
                     const ReplyOrigin& /*origin*/) override {
    replies.push_back({kind, bytes});
    if (onReply) onReply(kind);
  }
};
