// PollEvents that record what the poll thread hands on; each event may also
// run an action of the test (for instance the teardown's reset).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "link/poll_events.h"

struct HandledReply {
  RequestKind kind;
  std::vector<std::uint8_t> bytes;
};

class RecordingPollEvents final : public PollEvents {
 public:
  void HandleReply(RequestKind kind, const std::uint8_t* reply, std::uint32_t length) override {
    replies.push_back({kind, std::vector<std::uint8_t>(reply, reply + length)});
    if (onReply) onReply(kind);
  }
  void RemoteConnectFailed() override {
    ++remoteConnectFailures;
    if (onRemoteConnectFailed) onRemoteConnectFailed();
  }
  void LinkFailed() override {
    ++linkFailures;
    if (onLinkFailed) onLinkFailed();
  }
  void AttemptEnded(const AttemptRecord& record) override { outcomes.push_back(record.outcome); }

  std::vector<HandledReply> replies;
  std::vector<AttemptOutcome> outcomes;
  int remoteConnectFailures = 0;
  int linkFailures = 0;
  std::function<void(RequestKind)> onReply;
  std::function<void()> onRemoteConnectFailed;
  std::function<void()> onLinkFailed;
};
