// The rig of the fault matrix: a whole terminal (the real Terminal, its
// reply calls and presenters on the fake controls, the real request queue,
// link handle, POSIX port and poll thread with real pauses) joined over a pty
// pair to a regsim that plays the controller. Every attempt's outcome and
// every reply handed on are recorded, and the test can wait for them.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/terminal.h"
#include "fakes/fake_controls.h"
#include "fakes/memory_settings.h"
#include "fakes/recording_tone.h"
#include "fakes/regsim_peer.h"
#include "fakes/reply_kind_events.h"
#include "fakes/std_seams.h"
#include "fakes/terminal_rig.h"
#include "link/link_handle.h"
#include "link/poll_thread.h"
#include "link/thread_stop.h"
#include "posix/clock_posix.h"
#include "posix/serial_port_posix.h"

struct MatrixEvent {
  enum Type { Attempt, Reply, RemoteConnectFailed, LinkFailed } type;
  RequestKind kind;
  AttemptOutcome outcome;
  std::vector<std::uint8_t> bytes;
};

// PollEvents that record, then hand everything on to the terminal: each
// decoded reply with the session and link of its request.
class RecordingTerminalEvents final : public ReplyKindEvents {
 public:
  explicit RecordingTerminalEvents(Terminal& terminal)
      : ReplyKindEvents(&terminal), terminal_(terminal) {}

  void RemoteConnectFailed() override;
  void LinkFailedOn(std::uint32_t linkGeneration) override;
  void AttemptEnded(const AttemptRecord& record) override;

  // Waits until `done` holds over the events so far, or `timeout` passes.
  bool WaitUntil(const std::function<bool(const std::vector<MatrixEvent>&)>& done,
                 std::chrono::milliseconds timeout);
  std::vector<MatrixEvent> Events();
  void Clear();

 private:
  void ReplyHandedOn(RequestKind kind, const std::vector<std::uint8_t>& bytes,
                     const ReplyOrigin& origin) override;
  void Add(MatrixEvent event);

  Terminal& terminal_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<MatrixEvent> events_;
};

class MatrixRig {
 public:
  MatrixRig();
  ~MatrixRig();
  MatrixRig(const MatrixRig&) = delete;
  MatrixRig& operator=(const MatrixRig&) = delete;

  // socat, regsim (address 01, plant still) and the poll thread.
  bool Start(const std::string& regsimPath, std::string* error);
  // As the operator: the pty chosen as the port, "Ok"; then a RemoteConnect
  // and the session start's five reads. False when it does not come up.
  bool OpenSession();
  void Enqueue(RequestKind kind);
  // The moments a late reply is tried against, as the operator makes them:
  // "Внешнее управление" ending the session, and the session opened again
  // with it; "Разорвать соединение".
  void EndSession();
  bool ReopenSession();
  void TearDown();
  std::string Command(const std::string& line) { return peer.Command(line); }
  // Until the simulator has sent everything it owes (a late tail, a delayed reply).
  bool WaitSimulatorIdle(std::chrono::milliseconds timeout);
  void Stop();

  RegsimPeer peer;
  FakeControls controls;
  MemorySettings settings;
  ScriptedDialler dialler;
  TestSignals signals;
  StdQueueLock lock;
  RequestQueue queue{lock};
  PosixSerialPort port;
  LinkHandle link{port};
  RecordingTone tone;
  Terminal terminal{TerminalSeams{controls, settings, dialler, signals.shared, queue, link, tone}};
  RecordingTerminalEvents events{terminal};
  PosixClock clock;
  ThreadStop stop;

 private:
  // "Внешнее управление" pressed: true once the session's start has read the
  // filter settings and the session is open.
  bool PressRemoteAndWaitForTheSession();

  PollThreadContext context_{queue, signals.shared, link, clock, stop, events};
  std::thread thread_;
};
