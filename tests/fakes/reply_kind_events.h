// PollEvents for the rigs that watch the replies by kind, not by value: every
// decoded reply is handed on to `next` when there is one, then told as its
// request's kind, with the bytes its answered attempt read (the poll thread
// ends the attempt just before it hands the reply on): a rig that waits for
// a reply finds what it did done. The attempts and the failures are the
// rig's own to record and hand on.
#pragma once
#include <cstdint>
#include <vector>

#include "link/poll_events.h"

class ReplyKindEvents : public PollEvents {
 public:
  explicit ReplyKindEvents(PollEvents* next = nullptr) : next_(next) {}

  void RemoteConnectAnswered(const ReplyOrigin& origin) override {
    if (next_ != nullptr) next_->RemoteConnectAnswered(origin);
    Told(RequestKind::RemoteConnect, origin);
  }
  void MeasurementsRead(const Measurements& values, const ReplyOrigin& origin) override {
    if (next_ != nullptr) next_->MeasurementsRead(values, origin);
    Told(RequestKind::ReadMeasurements, origin);
  }
  void PowerStatusRead(const PowerStatus& status, const ReplyOrigin& origin) override {
    if (next_ != nullptr) next_->PowerStatusRead(status, origin);
    Told(RequestKind::ReadPowerStatus, origin);
  }
  void RefsRead(const SetpointRefs& refs, const ReplyOrigin& origin) override {
    if (next_ != nullptr) next_->RefsRead(refs, origin);
    Told(RequestKind::ReadRefs, origin);
  }
  void ParametersRead(const RegulatorParameters& parameters, const ReplyOrigin& origin) override {
    if (next_ != nullptr) next_->ParametersRead(parameters, origin);
    Told(RequestKind::ReadParameters, origin);
  }
  void FilterSettingsRead(const FilterSettings& settings, const ReplyOrigin& origin) override {
    if (next_ != nullptr) next_->FilterSettingsRead(settings, origin);
    Told(RequestKind::ReadFilterSettings, origin);
  }
  void FilterSwitchEchoed(std::uint8_t value, const ReplyOrigin& origin) override {
    if (next_ != nullptr) next_->FilterSwitchEchoed(value, origin);
    Told(RequestKind::WriteFilterSwitch, origin);
  }
  void WriteEchoed(RequestKind kind, const ReplyOrigin& origin) override {
    if (next_ != nullptr) next_->WriteEchoed(kind, origin);
    Told(kind, origin);
  }
  void ReplyNotDecoded(RequestKind kind, const ReplyOrigin& origin) override {
    if (next_ != nullptr) next_->ReplyNotDecoded(kind, origin);
    Told(kind, origin);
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
