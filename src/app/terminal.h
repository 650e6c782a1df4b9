// The terminal's portable state and its handling of the main window's
// messages. The Win32 shell maps window handles to control indices and calls
// these; the poll thread reports to it through PollEvents. Created once by
// the program and afresh by each test.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>

#include "alarms/alarm_list.h"
#include "app/round_tap.h"
#include "connection/device_list.h"
#include "connection/dialler.h"
#include "connection/lifecycle.h"
#include "connection/modem_link.h"
#include "connection/settings_store.h"
#include "journal/event_journal.h"
#include "journal/journaling_recorder.h"
#include "link/link_handle.h"
#include "link/poll_events.h"
#include "link/poll_thread.h"
#include "link/request_queue.h"
#include "link/signal_flag.h"
#include "panels/address_text.h"
#include "panels/command_context.h"
#include "panels/entry_fields.h"
#include "panels/indicator_colours.h"
#include "panels/measurements_view.h"
#include "panels/panel_shared.h"
#include "panels/read_backs.h"
#include "panels/shared_signals.h"
#include "panels/tone.h"
#include "records/line_log.h"
#include "records/measurement_recorder.h"
#include "screen/controls.h"

// The failure tone as the alarm list lets it sound: silent while the
// failure's alarm is acknowledged.
class AlarmGatedTone final : public Tone {
 public:
  explicit AlarmGatedTone(Tone& tone) : tone_(tone) {}
  void SetAlarms(const AlarmList* alarms) { alarms_ = alarms; }
  void Sound(unsigned frequencyHz, unsigned durationMs) override {
    if (alarms_ == nullptr || alarms_->FailureToneSounds()) tone_.Sound(frequencyHz, durationMs);
  }

 private:
  Tone& tone_;
  const AlarmList* alarms_ = nullptr;
};

// The platform seams the terminal works through; all outlive the Terminal.
struct TerminalSeams {
  Controls& controls;
  SettingsStore& settings;
  Dialler& dialler;
  SharedSignals& signals;
  RequestQueue& queue;
  LinkHandle& link;
  Tone& tone;
  // Where the terminal tells of its work; an absent one hears nothing.
  MeasurementRecorder* recorder = nullptr;  // the trends and the session record
  EventJournal* journal = nullptr;          // the event journal
  LineLog* lineLog = nullptr;               // the diagnostic line log, when asked for
  RoundTap* roundTap = nullptr;             // a round's engine, told of the session's replies
};

class Terminal final : public PollEvents,
                       public CallEventSink,
                       public LinkObserver,
                       public QueueObserver {
 public:
  explicit Terminal(const TerminalSeams& seams);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Steps of the main window's creation, run by the shell in its order.
  void ResetPanelsAtStart();   // after the signals and the queue lock exist
  void LoadSettingsAtStart();  // the phone book, the address, "COM1" and "COM2"
  // The dialler's start-up with the modem entries; false with its failure.
  bool StartTelephony(DiallerFailure* failure);
  // Steps of its destruction.
  void CloseLinkAtEnd();          // the serial link, if held
  void ShutdownTelephonyAtEnd();  // the call given up, the dialler stopped, if started
  void SaveSettingsAtEnd();       // AddressText to the store

  // Window messages, by control index (0..141; others are ignored).
  void OnButtonClicked(int control);   // BN_CLICKED
  void OnDeviceListChanged();          // CBN_SELCHANGE of the device list (127)
  void OnFieldUpdate(int control);     // EN_UPDATE
  void OnFieldKillFocus(int control);  // EN_KILLFOCUS
  // WM_TIMER: the periodic poll, the dialler's tick, then a box that is
  // due ("Установка выполнена."), which it shows modal and waits in.
  void OnTimerTick();
  // An event of a modem call (interface thread).
  void OnCallEvent(const CallEvent& event) override;
  // A right double-click seen by the mouse hook; -1 when over no control.
  void OnRightDoubleClick(int control);

  // PollEvents, on the poll thread. The decoded replies (terminal_replies.cpp)
  // each present in one step of the interface thread, and only while their
  // session and link are current; the measurements are recorded first, in
  // any case.
  void RemoteConnectAnswered(const ReplyOrigin& origin) override;
  void MeasurementsRead(const Measurements& values, const ReplyOrigin& origin) override;
  void PowerStatusRead(const PowerStatus& status, const ReplyOrigin& origin) override;
  void RefsRead(const SetpointRefs& refs, const ReplyOrigin& origin) override;
  void ParametersRead(const RegulatorParameters& parameters, const ReplyOrigin& origin) override;
  void FilterSettingsRead(const FilterSettings& settings, const ReplyOrigin& origin) override;
  void FilterSwitchEchoed(std::uint8_t value, const ReplyOrigin& origin) override;
  void WriteEchoed(RequestKind kind, const ReplyOrigin& origin) override;
  void ReplyNotDecoded(RequestKind kind, const ReplyOrigin& origin) override;
  void RemoteConnectFailed() override;
  void LinkFailedOn(std::uint32_t linkGeneration) override;
  void AttemptEnded(const AttemptRecord& record) override;
  void RequestDropped(RequestKind kind, const ReplyOrigin& origin) override;

  // The round that listens to the call, the session and the operator's
  // commands; null for none. Set before the poll thread starts.
  void SetRoundTap(RoundTap* tap) { roundTap_ = tap; }
  // The site whose session opens next, for its record's name (a text of
  // the program; empty for none).
  void SetSessionSite(const char* site) { recorder_.SessionSite(site); }

  // The diagnostic line log, when the command line asked for one: the
  // attempts and the session events go to it, and the link's opens and
  // releases through the link handle; its failures reach the status bar at
  // the next tick. Set before the poll thread starts.
  void SetLineLog(LineLog* log);

  // A reply of `origin` may still present: its link is open and its
  // session current (interface thread, inside the reply's step).
  bool ReplyIsCurrent(const ReplyOrigin& origin) const;

  // State for the colour rules, the request frames and the later panels.
  AddressLabelState AddressLabel() const { return shared_.addressLabel.load(); }
  ConnectionShared& Shared() { return shared_; }
  const CommandSources& Sources() const { return sources_; }
  AddressText& Address() { return address_; }
  ConnectionContext& Connection() { return connection_; }
  PanelShared& PanelState() { return panelShared_; }
  LiveViewContext& LiveView() { return liveView_; }
  // The colour rule of `control` for a colour request, from the state of now.
  ColourAnswer Colours(ColourRequest request, int control) const;
  // What the setpoint, parameter and confirmation replies present with.
  ReadBackContext& ReadBacks() { return readBacks_; }
  const StoredTexts& Stored() const { return stored_; }
  ModemLink& Modem() { return modem_; }

  // The trends and the session record; nothing is recorded until the
  // program gives a recorder (before the poll thread starts).
  void SetRecorder(MeasurementRecorder& recorder) { recorder_.SetRecorder(recorder); }
  JournalingRecorder& Recorder() { return recorder_; }

  // The event journal; nothing is journaled until the program gives one
  // (before the poll thread starts). The read-backs tell it directly; the
  // queue and the link handle through the terminal.
  void SetJournal(EventJournal& journal);

  // The alarm list, told of the failures, the mains, the link, the session
  // and the files; `clock` stamps them, `rowsWritten` counts the record's
  // rows written whole (a stopped record that writes again). Set before the
  // poll thread starts.
  void SetAlarms(AlarmList& alarms, Clock& clock, std::function<std::uint64_t()> rowsWritten);
  AlarmList* Alarms() { return alarms_; }

  // LinkObserver: to the line log and the journal.
  void LinkOpened(const char* name, std::uint32_t generation) override;
  void LinkReleased(std::uint32_t generation) override;
  // To the line log only.
  void LinkRefused(const char* name, DeviceOutcome outcome, std::uint32_t systemError) override;
  // QueueObserver: to the journal, with the stored texts behind the values.
  void RequestQueued(RequestKind kind, std::uint8_t firstArgument, std::uint8_t secondArgument,
                     const RequestValues& values, std::uint32_t session,
                     std::uint32_t change) override;

 private:
  // The operator's commands of the main view and the parameters panel.
  void OnPanelCommand(int control);
  // "Установка выполнена.": due from a confirmation, shown by a tick.
  void ParametersSetDue(const ReplyOrigin& origin);
  void ShowDueBox();
  void LogEvent(const char* text);
  // Each tick: the session's end, the files' stops and their writing again.
  void WatchAlarmsOnTick(bool recordFailed, bool lineLogFailed);
  WallTime AlarmTime() const;

  TerminalSeams seams_;
  AlarmGatedTone gatedTone_;
  AddressText address_;
  StoredTexts stored_;
  FieldTextSources sources_{address_, stored_};
  PeriodicPollState periodicPoll_;
  ConnectionShared shared_;
  ModemLink modem_;
  ConnectionContext connection_;
  EntryFieldContext fields_;
  NumberFieldState numberField_;
  PanelShared panelShared_;
  CommandContext commands_;
  LiveViewContext liveView_;
  ReadBackContext readBacks_;
  NoMeasurementRecorder noRecorder_;
  NoEventJournal noJournal_;
  EventJournal* journal_ = &noJournal_;
  JournalingRecorder recorder_{noRecorder_, noJournal_};
  LineLog* lineLog_ = nullptr;
  AlarmList* alarms_ = nullptr;
  Clock* alarmClock_ = nullptr;
  std::function<std::uint64_t()> rowsWritten_;
  // The record's rows written when it last failed; the line log stopped.
  bool recordStopped_ = false;
  std::uint64_t rowsAtStop_ = 0;
  RoundTap* roundTap_ = nullptr;
  // A session reply for the round: of the session and link current now.
  bool ForRound(const ReplyOrigin& origin) const;
  void TellRoundOfCall(const CallEvent& event, bool wasHeld);
  bool lineLogStopped_ = false;
  std::uint64_t linesAtStop_ = 0;
  // The boxes due and the origin of the last one: the interface thread's,
  // but guarded, for the host rigs whose steps run on the calling thread.
  // Whether one is up now: interface thread only.
  std::mutex boxGuard_;
  int boxesDue_ = 0;
  ReplyOrigin boxOrigin_{};
  bool boxUp_ = false;
};
