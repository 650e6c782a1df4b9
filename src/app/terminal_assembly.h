// The program put together: every portable object of the terminal built
// once, over the platform's seams, each given what it works with when it is
// made; and the order in which the program starts and stops them, with the
// main window's own steps in their places. The Win32 main window holds one;
// the host tests build the same over fakes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "alarms/alarm_journal.h"
#include "alarms/alarm_list.h"
#include "alarms/failure_codes.h"
#include "app/command_line.h"
#include "app/poll_thread_starter.h"
#include "app/round_adapter.h"
#include "app/round_reports.h"
#include "app/terminal.h"
#include "app/terminal_looks.h"
#include "connection/dialler.h"
#include "connection/layered_settings.h"
#include "connection/settings_store.h"
#include "hayes/hayes_dialler.h"
#include "journal/event_journal.h"
#include "journal/writer_journal_output.h"
#include "link/clock.h"
#include "link/link_handle.h"
#include "link/poll_thread.h"
#include "link/queue_lock.h"
#include "link/request_queue.h"
#include "link/serial_device.h"
#include "link/stop_signal.h"
#include "link/thread_stop.h"
#include "link/work_signal.h"
#include "panels/shared_signals.h"
#include "panels/tone.h"
#include "records/line_log.h"
#include "records/line_log_file.h"
#include "records/record_writer.h"
#include "records/session_record.h"
#include "records/trend_recorder.h"
#include "records/trend_store.h"
#include "screen/changed_only_controls.h"
#include "screen/controls.h"

// Where the program's files are, as the platform names them.
class ProgramPlaces {
 public:
  virtual ~ProgramPlaces() = default;
  // The folder of the records and the daily journals (UTF-8), from the settings.
  virtual std::string RecordFolder(SettingsStore& settings) = 0;
  // The folder of the program's own file, with its separator; empty when unknown.
  virtual std::string ProgramFolder() = 0;
};

// What the platform gives the program; every one outlives the assembly.
struct PlatformSeams {
  Controls& controls;  // the main window's controls
  SettingsStore& machineSettings;
  SettingsStore& userSettings;
  Clock& clock;                // the one clock: time-outs, pauses and time stamps
  SerialDevice& port;          // the regulator's serial line
  SerialDevice& modemPort;     // the Hayes layer's modem
  Dialler& systemDialler;      // the system's telephony
  bool systemTelephonyIsStub;  // then the Hayes layer unless the command line asks otherwise
  Tone& tone;
  SharedSignals& signals;
  QueueLock& queueLock;
  // Makes ConnectEvent tell `work` of each change.
  std::function<void(WorkSignal& work)> notifyConnectChanges;
  RecordFile& recordFile;
  LogFile& lineLogFile;
  PollThreadStarter& pollThread;
  ProgramPlaces& places;
  std::size_t pathLimit;       // the platform's longest path, without its zero
  const char* pathSeparator;   // between a folder and a name in it
  const char* programVersion;  // for the journal's start entry
};

// The main window's own parts of the start and the end, which the assembly
// runs in their places among its own steps.
class WindowSteps {
 public:
  virtual ~WindowSteps() = default;
  // The child windows and their layout; before anything shows a text.
  virtual void CreateChildWindows() = 0;
  virtual void CreateSharedObjects() = 0;
  // The colour fills and the mouse hook of the phone buttons.
  virtual void PrepareInput() = 0;
  // The periodic timer; false (the error shown) ends the start.
  virtual bool StartTimer() = 0;
  virtual void ShowTelephonyError(const DiallerFailure& failure) = 0;
  virtual void StartTone() = 0;
  // Once the alarm list is rebuilt and the terminal tells it.
  virtual void AlarmsReady(const std::string& recordFolder) = 0;
  // Once the record writer runs and the journal has the program's start.
  virtual void RecordsStarted(const std::string& recordFolder) = 0;
  // A modal error box; the start then ends.
  virtual void ShowFatalError(const char* text) = 0;
  // Text limits, menu items: the start's last step.
  virtual void FinishCreation() = 0;

  // No message box from here on.
  virtual void BeginClosing() = 0;
  // After the poll thread's stop: the window's threads, fills, hook, timer.
  virtual void StopWindowParts() = 0;
  // The signals and the lock, unless a poll thread still running may use them.
  virtual void ReleaseSharedObjects(bool pollThreadStopped) = 0;
  // The last step: the window's layout released, the message loop ended.
  virtual void DetachWindow() = 0;
};

class TerminalAssembly {
 public:
  TerminalAssembly(const PlatformSeams& seams, const CommandLineChoices& choices);
  TerminalAssembly(const TerminalAssembly&) = delete;
  TerminalAssembly& operator=(const TerminalAssembly&) = delete;

  // The main window's creation, in its order; false when a step ended the
  // program (its error shown).
  bool Start(WindowSteps& window);
  // The destruction, in its order: the poll thread first, the record
  // writer after the journal's last entry, the settings saved last.
  void Stop(WindowSteps& window);
  // False when the poll thread could not be stopped in time: what it uses
  // must then stay until the process ends.
  bool PollThreadStopped() const { return pollThreadStopped_; }

  Terminal& terminal() { return terminal_; }
  ChangedOnlyControls& shownControls() { return shownControls_; }
  SettingsStore& settings() { return settings_; }
  TrendStore& trendStore() { return trendStore_; }
  RecordWriter& recordWriter() { return recordWriter_; }
  Journal& journal() { return journal_; }
  AlarmList& alarms() { return alarms_; }
  FailureCodes& failureCodes() { return failureCodes_; }
  LineLog& lineLog() { return lineLog_; }
  RoundAdapter& round() { return round_; }
  bool LineLogOn() const { return lineLogOn_; }

 private:
  bool StartTelephony(WindowSteps& window);
  void StartRecords(WindowSteps& window);
  void StartAlarms(const std::string& folder, const std::vector<JournalEvent>& today);

  PlatformSeams seams_;
  bool useHayes_;
  bool lineLogOn_;       // "/log" named a path that fits
  bool lineLogRefused_;  // "/log" named a path too long for the platform
  // What the terminal changes goes through shownControls_, which leaves out
  // the text sets that would not change the screen.
  TerminalLooks looks_{terminal_};
  ChangedOnlyControls shownControls_{seams_.controls, looks_};
  // The settings: the machine's key, and the user's over it.
  LayeredSettingsStore settings_{seams_.machineSettings, seams_.userSettings, seams_.controls};
  // The telephony: the system's, or the Hayes layer on a port of its own.
  HayesDialler hayes_;
  Dialler& dialler_;
  RequestQueue queue_;
  LinkHandle link_;
  ThreadStop pollStop_;
  // The trends and the session record, fed by the measurement replies.
  TrendStore trendStore_;
  RecordWriter recordWriter_;
  // The line log, written by the record writer's thread.
  LineLog lineLog_;
  TrendRecorder recorder_;
  // The event journal: its list for the window, its daily file by the writer.
  WriterJournalOutput journalOutput_;
  Journal journal_;
  FailureCodes failureCodes_;
  AlarmList alarms_;
  JournalAlarmSink alarmSink_;
  Terminal terminal_;
  // The rounds: the engine over the terminal, its lines in the journal.
  JournalRoundReports roundReports_{journal_, &alarms_};
  RoundAdapter round_{terminal_, settings_, seams_.clock, roundReports_};
  PollThreadContext pollContext_;
  bool telephonyInitialised_ = false;
  bool pollThreadStopped_ = true;
};
