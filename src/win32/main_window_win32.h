// The main window of the program: everything it creates and releases, and
// MainWindowProc, which hands each window message to the part that handles it.
#pragma once
#include <windows.h>

#include <string>

#include "screen/changed_only_controls.h"
#include "win32/controls_win32.h"
#include "win32/dpi_layout_win32.h"
#include "win32/help_window_win32.h"
#include "win32/indicator_brushes_win32.h"
#include "win32/tone_win32.h"
#include "win32/signals_win32.h"
#include "app/terminal.h"
#include "app/terminal_looks.h"
#include "win32/poll_thread_runner_win32.h"
#include "win32/registry_win32.h"
#include "connection/layered_settings.h"
#include "hayes/hayes_dialler.h"
#include "hayes/hayes_settings.h"
#include "win32/tapi_dialler_win32.h"
#include "link/poll_thread.h"
#include "link/request_queue.h"
#include "win32/serial_port_win32.h"
#include "link/thread_stop.h"
#include "records/line_log.h"
#include "records/record_writer.h"
#include "records/trend_recorder.h"
#include "records/trend_store.h"
#include "win32/recent_history_win32.h"
#include "win32/trend_window_win32.h"
#include "win32/journal_window_win32.h"
#include "win32/round_window_win32.h"
#include "app/round_adapter.h"
#include "app/round_reports.h"
#include "journal/event_journal.h"
#include "journal/writer_journal_output.h"
#include "win32/clock_win32.h"
#include "win32/alarm_window_win32.h"
#include "win32/report_dialog_win32.h"
#include "alarms/alarm_journal.h"
#include "alarms/alarm_list.h"
#include "alarms/failure_codes.h"

class MainWindow {
 public:
  // The PeekTimer.
  static constexpr UINT_PTR kPeekTimerId = 400;
  static constexpr UINT kPeekTimerPeriodMs = 50;

  // `commandLineRest` may ask for a telephony ("/hayes", "/tapi"); by default
  // the system's, except under Wine, whose telephony is a stub.
  // "/log FILE" names the file of the diagnostic line log.
  MainWindow(HINSTANCE instance, const char* commandLineRest);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The window class "OrbClass" with MainWindowProc; false when it fails.
  static bool RegisterWindowClass(HINSTANCE instance);
  // Creates the main window (the creation steps run inside); false when the
  // window could not be created or a creation step ended the program.
  bool Create();
  HWND Handle() const { return window_; }

  // False when the poll thread could not be stopped in time: the objects it
  // uses must then stay until the process ends.
  bool MayBeReleased() const { return pollThreadStopped_ && historyStopped_; }

  // F2 and the system menu's "Тренды...": opens the trend window or brings
  // it to the front.
  void ShowTrends();
  // F3 and the system menu's "Журнал событий...": the same for the journal.
  void ShowJournal();
  // F4 and the system menu's "Тревоги...": the alarm list.
  void ShowAlarms();
  // F1 in the trend or journal window: the help at that window's page.
  void ShowHelpAt(const char* pageId);
  // Ctrl+F in the journal window: its search field.
  void FocusJournalFind() { journalWindow_.FocusFind(); }
  // F5 and the system menu's "Обход...": the round window.
  void ShowRound();
  // "/view FILE" of the command line: the trend window with that record.
  void ViewRecordOfCommandLine();
  // WM_COPYDATA of a second copy started with "/view FILE": FILE in the
  // trend window. False for data of another kind (too long, or not a path).
  bool ViewHandedRecord(const COPYDATASTRUCT& data);

 private:
  template <class>
  friend LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // OwnedWindowProc hands every message of the window here.
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PhoneButtonHook(int code, WPARAM wParam, LPARAM lParam);

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void HandleCommand(WPARAM wParam, LPARAM lParam);
  // WM_CTLCOLOREDIT and WM_CTLCOLORSTATIC: the colour rules.
  LRESULT AnswerColourRequest(UINT message, WPARAM wParam, LPARAM lParam);

  // WM_CREATE: the creation steps in their order; false when one ended the program.
  bool RunCreationSteps(HWND window);
  void CreateChildControls();
  void CreateStatusBar();
  bool InstallPhoneButtonHook();
  bool StartTelephony();
  void SetTextLimits();
  // WM_CLOSE: any message box up ended, the destruction steps, the window
  // left to the process end.
  void CloseAtOnce();
  // WM_DESTROY (and WM_CLOSE): the destruction steps in their order.
  void RunDestructionSteps();
  void RemovePhoneButtonHook();
  // The trends and the session record.
  void StartRecords();
  void AddTrendsMenuItem();
  // The alarm list at start: the meanings of the failure codes, the alarms
  // of today's and yesterday's journals, the operator's choice that the list
  // opens by itself; then the list hears the terminal.
  void StartAlarms(const std::string& folder, const std::vector<JournalEvent>& today);
  // Each PeekTimer tick: the caption and taskbar button flash from a new
  // alarm until every alarm is acknowledged or the list comes to the front.
  void WatchAlarms();
  void FlashForAlarms(bool on);
  // The site and the record folder of a shift report.
  ReportSite ReportSiteOfNow();

  // A modal error box owned by the main window, then the window is destroyed.
  void ShowFatalError(const char* text);
  void ShowTelephonyError(const DiallerFailure& failure);

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HelpWindow help_;

  Win32Controls controls_;
  DpiLayout dpiLayout_;
  // What the terminal changes goes through shownControls_, which leaves out
  // the text sets that would not change the screen.
  TerminalLooks looks_{terminal_};
  ChangedOnlyControls shownControls_{controls_, looks_};
  // The settings: the machine's key, and the user's over it.
  RegistrySettingsStore machineSettings_{HKEY_LOCAL_MACHINE};
  RegistrySettingsStore userSettings_{HKEY_CURRENT_USER};
  LayeredSettingsStore settings_{machineSettings_, userSettings_, controls_};
  // The program's one clock: the Hayes layer's time-outs, the poll thread's
  // pauses, the line log's, the records' and the journal's time stamps.
  Win32Clock clock_;
  // The telephony: TAPI, or the Hayes layer on a port of its own.
  bool useHayes_;
  TapiDialler tapi_;
  Win32SerialPort modemPort_;
  HayesDialler hayes_;
  Dialler& dialler_;
  Win32Tone tone_;
  IndicatorBrushes brushes_;
  Win32SharedObjects sharedObjects_;
  RequestQueue queue_;
  Win32SerialPort port_;
  LinkHandle link_;
  ThreadStop pollStop_;
  Terminal terminal_;
  PollThreadContext pollContext_;
  PollThreadRunner pollThread_;
  // The trends and the session record, fed by the measurement replies.
  TrendStore trendStore_;
  StdRecordFile recordFile_;
  RecordWriter recordWriter_{recordFile_};
  // The line log, written by the record writer's thread.
  StdLogFile lineLogFile_;
  LineLog lineLog_;
  TrendRecorder recorder_{clock_, trendStore_, recordWriter_};
  TrendWindow trendWindow_{trendStore_, clock_};
  // The earlier sessions of the last hours, read into the live ring at start.
  RecentHistoryLoader history_{trendStore_};
  bool historyStopped_ = true;
  // The event journal: its list for the window, its daily file by the writer.
  WriterJournalOutput journalOutput_{recordWriter_};
  Journal journal_{clock_, &journalOutput_};
  JournalWindow journalWindow_{journal_};
  // The alarm list, its journal and its window; the shift report's dialog.
  FailureCodes failureCodes_;
  AlarmList alarms_;
  JournalAlarmSink alarmSink_{journal_, failureCodes_};
  AlarmWindow alarmWindow_{alarms_, failureCodes_, clock_};
  ReportDialog reportDialog_{recordWriter_, clock_};
  std::string recordFolder_;
  std::uint32_t alarmSeen_ = 0;  // the newest alarm the flashing has answered
  bool alarmsWatched_ = false;   // the first tick has seen the rebuilt list
  bool flashing_ = false;
  bool alarmListOpensItself_ = false;
  // The rounds: the engine over the terminal, its lines in the journal.
  JournalRoundReports roundReports_{journal_, &alarms_};
  RoundAdapter round_{terminal_, settings_, clock_, roundReports_};
  RoundWindow roundWindow_{round_};

  std::string viewPath_;  // UTF-8; empty without "/view"

  HHOOK hook_ = nullptr;
  bool timerStarted_ = false;
  bool telephonyInitialised_ = false;
  bool pollThreadStopped_ = true;
  bool creationFailed_ = false;
  bool logRefused_ = false;  // "/log" named a path too long for the platform
};
