// The terminal's side of the decoded replies, other than RemoteConnect (the
// connection lifecycle's success, in terminal.cpp). The link has decoded
// each on the poll thread; here each presents in one step of the interface
// thread, and that step first asks whether the reply's session and link are
// still the current ones. A reply of an ended session or a closed link has
// its measurements recorded, but presents nothing, enables nothing and ends
// no pending change.
#include "app/terminal.h"
#include "panels/measurements_view.h"
#include "panels/read_backs.h"

namespace {

// Runs `present` as one step of the interface thread, if the reply's session
// and link are still current when the step runs: the test and what it
// guards cannot be split by the operator's end of the session or of the link.
template <typename Present>
void PresentIfCurrent(const Terminal& terminal, Controls& controls, const ReplyOrigin& origin,
                      Present present) {
  auto step = [&] {
    if (terminal.ReplyIsCurrent(origin)) present();
  };
  controls.RunAsOneStep(step);
}

// A read-back or a confirmation: one step over the read-backs' context.
template <typename Present>
void PresentReadBack(Terminal& terminal, const ReplyOrigin& origin, Present present) {
  ReadBackContext& context = terminal.ReadBacks();
  PresentIfCurrent(terminal, context.controls, origin, [&] { present(context); });
}

// The one step of a write's echo: it ends the change it carries. A
// completed pair of WriteParameters and WriteFilterSettings is true: its box
// is due, and the interface thread shows it (Terminal::ShowDueBox), so that
// the exchange goes on while the box is up.
bool ConfirmWrite(ReadBackContext& context, RequestKind kind, std::uint32_t change) {
  switch (kind) {
    case RequestKind::WritePaRefs:
    case RequestKind::WriteQaRefs:
    case RequestKind::WriteQmRefs:
      ConfirmSetpointWrite(context, kind, change);
      return false;
    case RequestKind::WriteRegime:
      ConfirmRegimeWrite(context, change);
      return false;
    case RequestKind::WriteValve:
      ConfirmValveWrite(context, change);
      return false;
    case RequestKind::WriteParameters:
      ConfirmParametersWrite(context, change);
      return false;
    case RequestKind::WriteFilterSettings:
      return ConfirmFilterSettingsWrite(context, change);
    // The Svrl steps change nothing the operator waits for; the filter
    // switch's echo and the reads present by themselves.
    case RequestKind::SvrlStepUp:
    case RequestKind::SvrlStepDown:
    case RequestKind::WriteFilterSwitch:
    case RequestKind::RemoteConnect:
    case RequestKind::ReadMeasurements:
    case RequestKind::ReadRefs:
    case RequestKind::ReadPowerStatus:
    case RequestKind::ReadParameters:
    case RequestKind::ReadFilterSettings:
      return false;
  }
  return false;
}

}  // namespace

// The trends and the session record never wait: they hear the values first,
// then the interface thread shows them.
void Terminal::MeasurementsRead(const Measurements& values, const ReplyOrigin& origin) {
  journal_->ReplyHandedOn(RequestKind::ReadMeasurements, origin);
  recorder_.Measured(values, origin.session);
  if (roundTap_ != nullptr && ForRound(origin)) roundTap_->Measured(values);
  PresentIfCurrent(*this, liveView_.controls, origin, [&] {
    // The alarm first: the tone of this reply follows its acknowledgement.
    if (alarms_ != nullptr) alarms_->FailureCodeRead(values.failureCode, AlarmTime());
    PresentMeasurements(liveView_, values);
  });
}

void Terminal::PowerStatusRead(const PowerStatus& status, const ReplyOrigin& origin) {
  journal_->ReplyHandedOn(RequestKind::ReadPowerStatus, origin);
  recorder_.PowerStatusRead(status.input, origin.session);
  if (roundTap_ != nullptr && ForRound(origin)) roundTap_->PowerRead(status);
  PresentIfCurrent(*this, liveView_.controls, origin, [&] {
    if (alarms_ != nullptr) alarms_->MainsInputRead(status.input != 0, AlarmTime());
    PresentPowerStatus(liveView_, status);
  });
}

void Terminal::RefsRead(const SetpointRefs& refs, const ReplyOrigin& origin) {
  journal_->ReplyHandedOn(RequestKind::ReadRefs, origin);
  if (roundTap_ != nullptr && ForRound(origin)) roundTap_->ReadAnswered(RequestKind::ReadRefs);
  PresentReadBack(*this, origin, [&](ReadBackContext& context) { PresentRefs(context, refs); });
}

void Terminal::ParametersRead(const RegulatorParameters& parameters, const ReplyOrigin& origin) {
  journal_->ReplyHandedOn(RequestKind::ReadParameters, origin);
  if (roundTap_ != nullptr && ForRound(origin))
    roundTap_->ReadAnswered(RequestKind::ReadParameters);
  PresentReadBack(*this, origin,
                  [&](ReadBackContext& context) { PresentParameters(context, parameters); });
}

void Terminal::FilterSettingsRead(const FilterSettings& settings, const ReplyOrigin& origin) {
  journal_->ReplyHandedOn(RequestKind::ReadFilterSettings, origin);
  if (roundTap_ != nullptr && ForRound(origin))
    roundTap_->ReadAnswered(RequestKind::ReadFilterSettings);
  PresentReadBack(*this, origin,
                  [&](ReadBackContext& context) { PresentFilterSettings(context, settings); });
}

void Terminal::FilterSwitchEchoed(std::uint8_t value, const ReplyOrigin& origin) {
  journal_->ReplyHandedOn(RequestKind::WriteFilterSwitch, origin);
  PresentReadBack(*this, origin,
                  [&](ReadBackContext& context) { PresentFilterSwitch(context, value); });
}

// The controller's echo is a fact of the journal even when the session it
// belongs to has ended; the step decides whether it still confirms. A
// step's echo is the journal's alone: it costs no step.
void Terminal::WriteEchoed(RequestKind kind, const ReplyOrigin& origin) {
  journal_->ReplyHandedOn(kind, origin);
  if (kind == RequestKind::SvrlStepUp || kind == RequestKind::SvrlStepDown) return;
  PresentReadBack(*this, origin, [&](ReadBackContext& context) {
    if (ConfirmWrite(context, kind, origin.change)) ParametersSetDue(origin);
  });
}

// Interface thread (inside the confirmation's step): one more box due, of
// the session and link of `origin`.
void Terminal::ParametersSetDue(const ReplyOrigin& origin) {
  std::lock_guard<std::mutex> guard(boxGuard_);
  if (boxesDue_ == 0 || boxOrigin_.session != origin.session ||
      boxOrigin_.linkGeneration != origin.linkGeneration) {
    boxesDue_ = 0;
  }
  boxOrigin_ = origin;
  ++boxesDue_;
}

// Interface thread, at the end of each tick: the next box due, modal to the
// main window. While it is up the message loop goes on under it, and with
// it the ticks (which show no second box over it), the periodic poll and
// the poll thread's steps. A box of a session or a link that has ended
// since is not shown.
void Terminal::ShowDueBox() {
  {
    std::lock_guard<std::mutex> guard(boxGuard_);
    if (boxUp_ || boxesDue_ == 0) return;
    if (!ReplyIsCurrent(boxOrigin_)) {
      boxesDue_ = 0;
      return;
    }
    --boxesDue_;
  }
  boxUp_ = true;
  ShowParametersSet(seams_.controls);
  boxUp_ = false;
}

void Terminal::ReplyNotDecoded(RequestKind kind, const ReplyOrigin& origin) {
  journal_->ReplyHandedOn(kind, origin);
}
