/*
 * Plays the operator for the matrix tests by calling the terminal's button handlers, while a
 * background thread runs the poll loop against the simulator. What that loop reports is recorded
 * under a mutex and passed to the terminal. Tests clear the record, act, then wait on it, so a
 * wait is never met by an earlier step's events. Start must come before OpenSession, whose wait
 * needs the running thread.
 */
#include "matrix/matrix_rig.h"

#include "connection/lifecycle.h"
#include "screen/control_indices.h"

void RecordingTerminalEvents::Add(MatrixEvent event) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    events_.push_back(std::move(event));
  }
  changed_.notify_all();
}

void RecordingTerminalEvents::ReplyHandedOn(RequestKind kind,
                                            const std::vector<std::uint8_t>& bytes,
                                            const ReplyOrigin& /*origin*/) {
  Add({MatrixEvent::Reply, kind, AttemptOutcome::Answered, bytes});
}

// Recorded before the terminal is told, so a waiting test can wake before the terminal has dealt
// with the failure.
void RecordingTerminalEvents::RemoteConnectFailed() {
  Add({MatrixEvent::RemoteConnectFailed,
       RequestKind::RemoteConnect,
       AttemptOutcome::Discarded,
       {}});
  terminal_.RemoteConnectFailed();
}

// The terminal goes first here: a test that sees LinkFailed may press buttons at once to reopen
// the session. The recorded kind is a filler, so match this event by type alone.
void RecordingTerminalEvents::LinkFailedOn(std::uint32_t linkGeneration) {
  terminal_.LinkFailedOn(linkGeneration);
  Add({MatrixEvent::LinkFailed, RequestKind::RemoteConnect, AttemptOutcome::Discarded, {}});
}

void RecordingTerminalEvents::AttemptEnded(const AttemptRecord& record) {
  ReplyKindEvents::AttemptEnded(record);
  Add({MatrixEvent::Attempt, record.kind, record.outcome, {}});
  terminal_.AttemptEnded(record);
}

// The predicate runs with the mutex held and must not call Events or Clear, which would lock it
// again. It is tested before the first sleep, so events already recorded count.
bool RecordingTerminalEvents::WaitUntil(
    const std::function<bool(const std::vector<MatrixEvent>&)>& done,
    std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return done(events_); });
}

std::vector<MatrixEvent> RecordingTerminalEvents::Events() {
  std::lock_guard<std::mutex> guard(mutex_);
  return events_;
}

void RecordingTerminalEvents::Clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  events_.clear();
}

MatrixRig::MatrixRig() {
  // A queued request and a change of ConnectEvent wake the waiting poll thread.
  queue.work = &stop;
  signals.connect.notify = &stop;
  controls.SetFieldUpdateHandler([this](int control) { terminal.OnFieldUpdate(control); });
  terminal.ResetPanelsAtStart();
  terminal.LoadSettingsAtStart();
}

MatrixRig::~MatrixRig() {
  Stop();
}

bool MatrixRig::Start(const std::string& regsimPath, std::string* error) {
  if (!peer.Start(regsimPath, {"--address", "01", "--no-noise", "--no-plant"}, error)) return false;
  thread_ = std::thread([this] { RunPollThread(context_); });
  return true;
}

bool MatrixRig::OpenSession() {
  // The device panel with the pty as the chosen port, then "Ok".
  terminal.OnButtonClicked(ctl::kConnectButton);
  // A serial port's entry, so that the pty's path stands as the port's name.
  controls.SelectListEntry(ctl::kDeviceList, 0);
  terminal.OnDeviceListChanged();
  controls.SetText(ctl::kNumberField, peer.TerminalSide().c_str());
  controls.EnableRange(ctl::kNumberField, ctl::kNumberField, false);
  terminal.OnButtonClicked(ctl::kOkButton);
  if (!signals.connect.IsSet()) return false;
  terminal.Address().Set("01");
  return PressRemoteAndWaitForTheSession();
}

// The same button also opens a session, so a press with the flag clear would start one.
void MatrixRig::EndSession() {
  if (signals.remConn.IsSet()) terminal.OnButtonClicked(ctl::kRemoteButton);
}

bool MatrixRig::ReopenSession() {
  return PressRemoteAndWaitForTheSession();
}

bool MatrixRig::PressRemoteAndWaitForTheSession() {
  // Drops the caller's events too; copy them out before reopening.
  events.Clear();
  terminal.OnButtonClicked(ctl::kRemoteButton);
  const bool opened = events.WaitUntil(
      [](const std::vector<MatrixEvent>& seen) {
        for (const MatrixEvent& e : seen) {
          if (e.type == MatrixEvent::Reply && e.kind == RequestKind::ReadFilterSettings)
            return true;
        }
        return false;
      },
      std::chrono::seconds(30));
  // The flag is checked as well, as the reply alone does not show that the session is still open.
  return opened && signals.remConn.IsSet();
}

void MatrixRig::TearDown() {
  if (signals.connect.IsSet()) terminal.OnButtonClicked(ctl::kConnectButton);
}

void MatrixRig::Enqueue(RequestKind kind) {
  std::uint8_t first = 0;
  std::uint8_t second = 0;
  // Arguments that leave the simulator as it is: the mode it runs (PA),
  // valve 1 off (valves obey only in manual control), the filter kept on.
  if (kind == RequestKind::WriteRegime) first = 3;
  if (kind == RequestKind::WriteValve) first = 1;
  if (kind == RequestKind::WriteFilterSwitch) first = 0xFF;
  EnqueueRequest(queue, terminal.Sources(), kind, first, second);
}

// The deadline is checked only between queries, 20 ms apart; a zero timeout returns false without
// asking.
bool MatrixRig::WaitSimulatorIdle(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (peer.Command("status").find("pending no") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void MatrixRig::Stop() {
  stop.RequestStop();
  link.Release();
  // Joined before the members the thread uses are destroyed; skipped when Start failed or Stop has
  // already run.
  if (thread_.joinable()) thread_.join();
}
