// The main window of the program: its messages, its child windows and the
// platform's parts it owns (the controls, the registry, the clock, the ports,
// TAPI, the tone, the shared objects, the poll thread), over which one
// TerminalAssembly builds and runs the program. MainWindowProc hands each
// window message to the part that handles it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "alarms/alarm_list.h"
#include "app/command_line.h"
#include "app/terminal_assembly.h"
#include "records/line_log_file.h"
#include "records/session_record.h"
#include "win32/alarm_window_win32.h"
#include "win32/clock_win32.h"
#include "win32/controls_win32.h"
#include "win32/dpi_layout_win32.h"
#include "win32/help_window_win32.h"
#include "win32/indicator_brushes_win32.h"
#include "win32/journal_window_win32.h"
#include "win32/poll_thread_runner_win32.h"
#include "win32/recent_history_win32.h"
#include "win32/registry_win32.h"
#include "win32/report_dialog_win32.h"
#include "win32/round_window_win32.h"
#include "win32/serial_port_win32.h"
#include "win32/signals_win32.h"
#include "win32/tapi_dialler_win32.h"
#include "win32/tone_win32.h"
#include "win32/trend_window_win32.h"

class MainWindow final : private WindowSteps, private ProgramPlaces {
 public:
  // The PeekTimer.
  static constexpr UINT_PTR kPeekTimerId = 400;
  static constexpr UINT kPeekTimerPeriodMs = 50;

  // `choices` may ask for a telephony ("/hayes", "/tapi"); by default the
  // system's, except under Wine, whose telephony is a stub. "/log FILE"
  // names the file of the diagnostic line log, "/view FILE" a record.
  MainWindow(HINSTANCE instance, const CommandLineChoices& choices);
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
  bool MayBeReleased() const { return assembly_.PollThreadStopped() && historyStopped_; }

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

  // WM_CREATE: the assembly's start with the window's steps; false when one
  // ended the program.
  bool RunCreationSteps(HWND window);
  void CreateChildControls();
  void CreateStatusBar();
  bool InstallPhoneButtonHook();
  void SetTextLimits();
  void AddTrendsMenuItem();
  // WM_CLOSE: any message box up ended, the destruction steps, the window
  // left to the process end.
  void CloseAtOnce();
  // WM_DESTROY (and WM_CLOSE): the destruction steps in their order.
  void RunDestructionSteps();
  void RemovePhoneButtonHook();

  // WindowSteps: the window's parts of the start and the end.
  void CreateChildWindows() override;
  void CreateSharedObjects() override { sharedObjects_.Create(); }
  void PrepareInput() override;
  bool StartTimer() override;
  void ShowTelephonyError(const DiallerFailure& failure) override;
  void StartTone() override { tone_.Start(); }
  void AlarmsReady(const std::string& recordFolder) override;
  void RecordsStarted(const std::string& recordFolder) override;
  void ShowFatalError(const char* text) override;
  void FinishCreation() override;
  void BeginClosing() override { controls_.BeginClosing(); }
  void StopWindowParts() override;
  void ReleaseSharedObjects(bool pollThreadStopped) override;
  void DetachWindow() override;
  // ProgramPlaces.
  std::string RecordFolder(SettingsStore& settings) override;
  std::string ProgramFolder() override;

  // Each PeekTimer tick: the caption and taskbar button flash from a new
  // alarm until every alarm is acknowledged or the list comes to the front.
  void WatchAlarms();
  void FlashForAlarms(bool on);
  // The site and the record folder of a shift report.
  ReportSite ReportSiteOfNow();

  Terminal& terminal() { return assembly_.terminal(); }
  AlarmList& alarms() { return assembly_.alarms(); }

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HelpWindow help_;

  Win32Controls controls_;
  DpiLayout dpiLayout_;
  // The settings: the machine's key, and the user's (layered by the assembly).
  RegistrySettingsStore machineSettings_{HKEY_LOCAL_MACHINE};
  RegistrySettingsStore userSettings_{HKEY_CURRENT_USER};
  // The program's one clock.
  Win32Clock clock_;
  TapiDialler tapi_;
  Win32SerialPort modemPort_;  // the Hayes layer's
  Win32Tone tone_;
  IndicatorBrushes brushes_;
  Win32SharedObjects sharedObjects_;
  Win32SerialPort port_;
  StdRecordFile recordFile_;
  StdLogFile lineLogFile_;
  PollThreadRunner pollThread_;
  TerminalAssembly assembly_;
  TrendWindow trendWindow_{assembly_.trendStore(), clock_};
  // The earlier sessions of the last hours, read into the live ring at start.
  RecentHistoryLoader history_{assembly_.trendStore()};
  bool historyStopped_ = true;
  JournalWindow journalWindow_{assembly_.journal()};
  AlarmWindow alarmWindow_{assembly_.alarms(), assembly_.failureCodes(), clock_};
  ReportDialog reportDialog_{assembly_.recordWriter(), clock_};
  std::uint32_t alarmSeen_ = 0;  // the newest alarm the flashing has answered
  bool alarmsWatched_ = false;   // the first tick has seen the rebuilt list
  bool flashing_ = false;
  bool alarmListOpensItself_ = false;
  RoundWindow roundWindow_{assembly_.round()};

  std::string viewPath_;  // UTF-8; empty without "/view"

  HHOOK hook_ = nullptr;
  bool timerStarted_ = false;
  bool creationFailed_ = false;
};
