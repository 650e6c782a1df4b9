// PollEvents for the rigs that watch the replies by kind, not by value: every
// decoded reply is told as its request's kind, with the bytes its answered
// attempt read (the poll thread ends the attempt just before it hands the
// reply on), then handed on to `next` when there is one. The attempts and
// the failures are the rig's own to record and hand on.
#pragma once
#include <cstdint>
#include <vector>

#include "link/poll_events.h"

class ReplyKindEvents : public PollEvents {
 public:
  explicit ReplyKindEvents(PollEvents* next = nullptr) : next_(next) {}

  void RemoteConnectAnswered(const ReplyOrigin& origin) override {
    Told(RequestKind::RemoteConnect, origin);
    if (next_ != nullptr) next_->RemoteConnectAnswered(origin);
  }
  void MeasurementsRead(const Measurements& values, const ReplyOrigin& origin) override {
    Told(RequestKind::ReadMeasurements, origin);
    if (next_ != nullptr) next_->MeasurementsRead(values, origin);
  }
  void PowerStatusRead(const PowerStatus& status, const ReplyOrigin& origin) override {
    Told(RequestKind::ReadPowerStatus, origin);
    if (next_ != nullptr) next_->PowerStatusRead(status, origin);
  }
  void RefsRead(const SetpointRefs& refs, const ReplyOrigin& origin) override {
    Told(RequestKind::ReadRefs, origin);
    if (next_ != nullptr) next_->RefsRead(refs, origin);
  }
  void ParametersRead(const RegulatorParameters& parameters, const ReplyOrigin& origin) override {
    Told(RequestKind::ReadParameters, origin);
    if (next_ != nullptr) next_->ParametersRead(parameters, origin);
  }
  void FilterSettingsRead(const FilterSettings& settings, const ReplyOrigin& origin) override {
    Told(RequestKind::ReadFilterSettings, origin);
    if (next_ != nullptr) next_->FilterSettingsRead(settings, origin);
  }
  void FilterSwitchEchoed(std::uint8_t value, const ReplyOrigin& origin) override {
    Told(RequestKind::WriteFilterSwitch, origin);
    if (next_ != nullptr) next_->FilterSwitchEchoed(value, origin);
  }
  void WriteEchoed(RequestKind kind, const ReplyOrigin& origin) override {
    Told(kind, origin);
    if (next_ != nullptr) next_->WriteEchoed(kind, origin);
  }
  void ReplyNotDecoded(RequestKind kind, const ReplyOrigin& origin) override {
    Told(kind, origin);
    if (next_ != nullptr) next_->ReplyNotDecoded(kind, origin);
  }
  void RequestDropped(RequestKind kind, const ReplyOrigin& origin) override {
    if (next_ != nullptr) next_->RequestDropped(kind, origin);
  }
  // A rig that records the attempts calls this one first.
  void AttemptEnded(const AttemptRecord& record) override {
    answered_.clear();
    if (record.outcome == AttemptOutcome::Answered) {
      answered_.assign(record.reply, record.reply + record.replyLength);
    }
  }

 protected:
  // A reply of `kind` handed on, with the bytes of the attempt that answered it.
  virtual void ReplyHandedOn(RequestKind kind, const std::vector<std::uint8_t>& bytes,
                             const ReplyOrigin& origin) = 0;

 private:
  void Told(RequestKind kind, const ReplyOrigin& origin) {
    ReplyHandedOn(kind, answered_, origin);
    answered_.clear();
  }

  PollEvents* next_;
  std::vector<std::uint8_t> answered_;
};
