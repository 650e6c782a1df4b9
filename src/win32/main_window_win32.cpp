#include "win32/main_window_win32.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "screen/control_indices.h"
#include "screen/control_table.h"
#include "screen/entry_field_table.h"
#include "screen/texts.h"
#include "screen/alarm_texts.h"
#include "win32/wide_text.h"
#include "app/command_line.h"
#include "files/path_limit.h"
#include "win32/record_folder_win32.h"
#include "app/alarm_settings.h"
#include "win32/shell_names.h"
#include "win32/wide_text.h"
#include "win32/window_thunk_win32.h"

namespace {

// The window whose phone buttons the mouse hook watches. A hook procedure
// gets no context of its own; this is set while the hook is installed.
MainWindow* hookOwner = nullptr;
HHOOK hookHandle = nullptr;

constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kMainWindowX = 50;
constexpr int kMainWindowY = 10;
constexpr int kMainWindowWidth = 592;
constexpr int kMainWindowHeight = 524;

// Wine's ntdll exports its version; Windows' does not.
bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool ChooseHayes(const char* commandLineRest) {
  switch (TelephonyFromCommandLine(commandLineRest)) {
    case TelephonyChoice::Hayes:
      return true;
    case TelephonyChoice::Tapi:
      return false;
    default:
      return RunningUnderWine();
  }
}

// The colour requests of list boxes, buttons, dialogs and scroll bars.
bool IsUnhandledColourRequest(UINT message) {
  return message >= WM_CTLCOLORLISTBOX && message <= WM_CTLCOLORSCROLLBAR;
}

// The platform's longest path, without its terminating zero.
constexpr std::size_t kPlatformPathLimit = MAX_PATH - 1;

// The file named by "/log FILE", or an empty text. The room is more than any
// path that fits: a longer one is cut to it, still too long, and refused.
// The log's file and its older one, "FILE.1", must both fit.
struct LineLogPath {
  char text[4 * MAX_PATH];
  bool Named() const { return text[0] != '\0'; }
  bool Fits() const { return PathFits(PathUnits(text, std::strlen(text)), 2, kPlatformPathLimit); }
  const char* FittingOrEmpty() const { return Fits() ? text : ""; }
};
LineLogPath LineLogPathOf(const char* commandLineRest) {
  LineLogPath path;
  FindLogSwitch(commandLineRest, path.text, sizeof path.text);
  return path;
}

// The paint that asks for a control's colours covers the whole control.
bool PaintsWholeControl(HWND control, HDC context) {
  RECT clip;
  RECT client;
  if (GetClipBox(context, &clip) != SIMPLEREGION || !GetClientRect(control, &client)) return false;
  return clip.left <= client.left && clip.top <= client.top && clip.right >= client.right &&
         clip.bottom >= client.bottom;
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, const char* commandLineRest)
    : instance_(instance),
      help_(instance),
      dpiLayout_(kMainWindowWidth, kMainWindowHeight),
      useHayes_(ChooseHayes(commandLineRest)),
      tapi_(instance),
      hayes_(modemPort_, clock_),
      dialler_(useHayes_ ? static_cast<Dialler&>(hayes_) : static_cast<Dialler&>(tapi_)),
      queue_(sharedObjects_.Lock()),
      link_(port_),
      terminal_(TerminalSeams{shownControls_, settings_, dialler_, sharedObjects_.Signals(),
                              queue_, link_, tone_}),
      pollContext_{queue_, sharedObjects_.Signals(), link_, clock_, pollStop_, terminal_},
      lineLog_(LineLogPathOf(commandLineRest).FittingOrEmpty(), clock_, recordWriter_,
               lineLogFile_) {
  terminal_.SetRecorder(recorder_);
  terminal_.SetJournal(journal_);
  terminal_.SetRoundTap(&round_);
  // The command line comes as UTF-8, as paths travel through the program.
  char view[4 * MAX_PATH] = {};
  if (FindViewSwitch(commandLineRest, view, sizeof view)) viewPath_ = view;
  const LineLogPath logPath = LineLogPathOf(commandLineRest);
  logRefused_ = logPath.Named() && !logPath.Fits();
  if (logPath.Named() && logPath.Fits()) {
    terminal_.SetLineLog(&lineLog_);
    hayes_.SetLog(&lineLog_);     // the modem's dialogue in the same log
    settings_.SetLog(&lineLog_);  // and the settings keys' refusals
  }
  // The poll thread waits for work: a request queued or ConnectEvent changed.
  queue_.work = &pollStop_;
  sharedObjects_.NotifyConnectChanges(pollStop_);
}

bool MainWindow::RegisterWindowClass(HINSTANCE instance) {
  const std::wstring className = WideFromCp1251(shell_names::kWindowClass);
  const std::wstring iconName = WideFromCp1251(shell_names::kIconResource);
  WNDCLASSW windowClass = {};
  windowClass.style = 0;
  windowClass.lpfnWndProc = &OwnedWindowProc<MainWindow>;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, iconName.c_str());
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = className.c_str();
  return RegisterClassW(&windowClass) != 0;
}

bool MainWindow::Create() {
  HWND window = CreateWindowExW(0, WideFromCp1251(shell_names::kWindowClass).c_str(),
                                WideFromCp1251(texts::kWindowTitle).c_str(), kMainWindowStyle,
                                kMainWindowX, kMainWindowY, kMainWindowWidth, kMainWindowHeight,
                                nullptr, nullptr, instance_, this);
  return window != nullptr && !creationFailed_ && IsWindow(window);
}

LRESULT MainWindow::WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    // A failed step has destroyed the window already; -1 tells the system
    // that the creation failed.
    return RunCreationSteps(window) ? 0 : -1;
  }
  if (window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  return HandleMessage(message, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      CloseAtOnce();
      return 0;
    case WM_DESTROY:
      RunDestructionSteps();
      return 0;
    case WM_HELP:
      // The help window of the program's own, at its contents: current
      // Windows has no WinHelp viewer for a help file.
      help_.Open(window_);
      return 0;
    case WM_COMMAND:
      HandleCommand(wParam, lParam);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == shell_names::kTrendsMenuCommand) {
        ShowTrends();
        return 0;
      }
      if ((wParam & 0xFFF0) == shell_names::kJournalMenuCommand) {
        ShowJournal();
        return 0;
      }
      if ((wParam & 0xFFF0) == shell_names::kAlarmsMenuCommand) {
        ShowAlarms();
        return 0;
      }
      if ((wParam & 0xFFF0) == shell_names::kRoundMenuCommand) {
        ShowRound();
        return 0;
      }
      break;
    case WM_TIMER:
      // The periodic poll, whatever the timer's identifier, and the Hayes
      // layer's dialogue with its line events.
      terminal_.OnTimerTick();
      WatchAlarms();
      round_.Tick();
      return 0;
    case shell_names::kAlarmFlashQueryMessage:
      return flashing_ ? 1 : 0;
    case Win32Controls::kInterfaceThreadCallMessage:
      if (controls_.RunInterfaceThreadCall(message, lParam)) return 0;
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return AnswerColourRequest(message, wParam, lParam);
    case WM_DPICHANGED:
      dpiLayout_.OnDpiChanged(window_, controls_, HIWORD(wParam),
                              *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case Win32Tone::kToneCountMessage:
      return wParam == 0 ? tone_.Requested() : tone_.Sounded();
    case WM_COPYDATA:
      return ViewHandedRecord(*reinterpret_cast<const COPYDATASTRUCT*>(lParam)) ? TRUE : FALSE;
    default:
      if (IsUnhandledColourRequest(message)) return 0;
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// No fill (0) where no rule applies: the control keeps the platform's
// default colours. So also before the fills exist and after their release.
LRESULT MainWindow::AnswerColourRequest(UINT message, WPARAM wParam, LPARAM lParam) {
  const ColourRequest request =
      message == WM_CTLCOLOREDIT ? ColourRequest::Edit : ColourRequest::Static;
  HWND handle = reinterpret_cast<HWND>(lParam);
  HDC context = reinterpret_cast<HDC>(wParam);
  const int control = controls_.ControlIndex(handle);
  const ColourAnswer answer = terminal_.Colours(request, control);
  HBRUSH fill = answer.applies ? brushes_.Brush(answer.fill) : nullptr;
  // The colours this paint gets: the default ones without a fill.
  shownControls_.Painted(control, fill != nullptr ? ColourKey(answer) : 0,
                         PaintsWholeControl(handle, context));
  if (fill == nullptr) return 0;
  SetTextColor(context, ToColorRef(answer.text));
  SetBkColor(context, ToColorRef(answer.background));
  SelectObject(context, fill);
  return reinterpret_cast<LRESULT>(fill);
}

void MainWindow::HandleCommand(WPARAM wParam, LPARAM lParam) {
  const int control = controls_.ControlIndex(reinterpret_cast<HWND>(lParam));
  if (control < 0) return;
  switch (HIWORD(wParam)) {
    case BN_CLICKED:  // also STN_CLICKED of the notify-style valve labels
      terminal_.OnButtonClicked(control);
      break;
    case CBN_SELCHANGE:  // also STN_DBLCLK of a valve label, which does nothing
      if (control == ctl::kDeviceList) terminal_.OnDeviceListChanged();
      break;
    case EN_KILLFOCUS:
      terminal_.OnFieldKillFocus(control);
      break;
    case EN_UPDATE:
      terminal_.OnFieldUpdate(control);
      break;
    default:
      break;
  }
}

bool MainWindow::RunCreationSteps(HWND window) {
  window_ = window;
  controls_.AttachMainWindow(window);
  CreateChildControls();
  CreateStatusBar();
  dpiLayout_.Apply(window_, controls_);
  if (logRefused_) controls_.SetStatusText(LineLogStatusText(FileOutcome::PathTooLong));
  sharedObjects_.Create();
  terminal_.ResetPanelsAtStart();
  brushes_.Create();
  InstallPhoneButtonHook();
  terminal_.LoadSettingsAtStart();  // the phone book, the address, "COM1" and "COM2"
  round_.Load();  // the sites and the round settings
  if (SetTimer(window_, kPeekTimerId, kPeekTimerPeriodMs, nullptr) == 0) {
    ShowFatalError(texts::kTimerFailed);
    return false;
  }
  timerStarted_ = true;
  if (!StartTelephony()) return false;
  // The failure tone sounds on a thread of its own; without it tones are
  // only counted, which is no reason to stop the program.
  tone_.Start();
  StartRecords();
  if (!pollThread_.Start(pollContext_)) {
    ShowFatalError(texts::kThreadFailed);
    return false;
  }
  pollThreadStopped_ = false;
  SetTextLimits();
  AddTrendsMenuItem();
  return true;
}

void MainWindow::StartRecords() {
  const std::string folder = RecordFolderSetting(settings_);
  // Today's journal as it was, so that a restart loses nothing shown.
  char name[kJournalRecordNameCapacity];
  std::vector<JournalEvent> today;
  if (JournalFileName(clock_.Now(), name, sizeof name) > 0) {
    today = ReadJournalFile(folder + "\\" + name);
    journal_.Preload(today);
  }
  StartAlarms(folder, today);
  recordWriter_.Start(folder, kPlatformPathLimit);
  journal_.ProgramStarted(ORB_PROGRAM_VERSION);
  trendWindow_.SetRecordFolder(folder);
  round_.SetRecordFolder(folder);
  journalWindow_.SetRecordFolder(folder);
  history_.Start(folder, clock_.Now().unixMs);
}

void MainWindow::StartAlarms(const std::string& folder, const std::vector<JournalEvent>& today) {
  recordFolder_ = folder;
  // The meanings: the record folder's file, else the one beside the program.
  wchar_t program[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::string beside = length > 0 && length < MAX_PATH ? Utf8FromWide(program) : std::string();
  const std::size_t slash = beside.find_last_of('\\');
  beside = slash == std::string::npos ? std::string() : beside.substr(0, slash + 1);
  if (!failureCodes_.Load(folder + "\\" + texts::kFailureCodesFileName) && !beside.empty()) {
    failureCodes_.Load(beside + texts::kFailureCodesFileName);
  }
  const std::string skipped = failureCodes_.SkippedText();
  if (!skipped.empty()) controls_.SetStatusText(skipped.c_str());
  journal_.SetFailureMeanings(&failureCodes_);
  // Yesterday's alarms first, then today's, as they came.
  WallTime yesterday = clock_.Now();
  yesterday.unixMs -= 24 * 3600 * 1000;
  char name[kJournalRecordNameCapacity];
  if (JournalFileName(yesterday, name, sizeof name) > 0) {
    RebuildAlarms(alarms_, ReadJournalFile(folder + "\\" + name));
  }
  RebuildAlarms(alarms_, today);
  alarms_.SetSink(&alarmSink_);
  terminal_.SetAlarms(alarms_, clock_, [this] { return recordWriter_.RowsWritten(); });
  alarmListOpensItself_ = ReadAlarmListOpensItself(settings_);
  alarmWindow_.SetOpensItself(alarmListOpensItself_);
  alarmWindow_.SetCallbacks([this] { FlashForAlarms(false); },
                            [this](bool on) {
                              alarmListOpensItself_ = on;
                              WriteAlarmListOpensItself(settings_, on);
                            });
  reportDialog_.SetSource(folder, [this] { return ReportSiteOfNow(); });
  trendWindow_.SetReportDialog(reportDialog_);
  journalWindow_.SetReportDialog(reportDialog_);
}

void MainWindow::WatchAlarms() {
  const std::uint32_t newest = alarms_.NewestId();
  if (alarms_.UnacknowledgedCount() == 0) {
    FlashForAlarms(false);
    alarmSeen_ = newest;
    alarmsWatched_ = true;
    return;
  }
  if (newest == alarmSeen_) return;
  alarmSeen_ = newest;
  FlashForAlarms(true);
  // The alarms rebuilt at start flash, but open nothing: they are not new.
  if (alarmsWatched_ && alarmListOpensItself_) alarmWindow_.ShowInFront(instance_, false);
  alarmsWatched_ = true;
}

void MainWindow::FlashForAlarms(bool on) {
  if (on == flashing_ || window_ == nullptr) return;
  FLASHWINFO flash = {};
  flash.cbSize = sizeof flash;
  flash.hwnd = window_;
  flash.dwFlags = on ? (FLASHW_ALL | FLASHW_TIMER) : FLASHW_STOP;
  FlashWindowEx(&flash);
  flashing_ = on;
}

ReportSite MainWindow::ReportSiteOfNow() {
  ReportSite site;
  char address[kAddressTextCapacity];
  terminal_.Address().Copy(address);
  site.address = address;
  char link[128] = {};
  controls_.GetText(ctl::kDeviceList, link, sizeof link);
  site.link = link;
  return site;
}

void MainWindow::ShowAlarms() {
  if (window_ == nullptr) return;
  alarmWindow_.ShowInFront(instance_);
}

void MainWindow::AddTrendsMenuItem() {
  HMENU menu = GetSystemMenu(window_, FALSE);
  if (menu == nullptr) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, shell_names::kTrendsMenuCommand,
              WideFromCp1251(texts::kTrendsMenuItem).c_str());
  AppendMenuW(menu, MF_STRING, shell_names::kJournalMenuCommand,
              WideFromCp1251(texts::kJournalMenuItem).c_str());
  AppendMenuW(menu, MF_STRING, shell_names::kAlarmsMenuCommand,
              WideFromCp1251(texts::kAlarmsMenuItem).c_str());
  AppendMenuW(menu, MF_STRING, shell_names::kRoundMenuCommand,
              WideFromCp1251(texts::kRoundMenuItem).c_str());
}

void MainWindow::ShowTrends() {
  if (window_ == nullptr) return;  // closed: an F2 still queued opens nothing
  trendWindow_.ShowInFront(instance_);
}

void MainWindow::ShowHelpAt(const char* pageId) {
  if (window_ == nullptr) return;
  help_.OpenAt(window_, pageId);
}

void MainWindow::ShowJournal() {
  journalWindow_.ShowInFront(instance_);
}

bool MainWindow::ViewHandedRecord(const COPYDATASTRUCT& data) {
  if (data.dwData != shell_names::kViewRecordCopyData || data.lpData == nullptr ||
      data.cbData == 0 || data.cbData > shell_names::kLongestViewPathBytes) {
    return false;
  }
  std::string path(static_cast<const char*>(data.lpData), data.cbData);
  if (path.find('\0') != std::string::npos) return false;
  trendWindow_.ShowRecord(instance_, path);
  return true;
}

void MainWindow::ShowRound() {
  if (window_ == nullptr) return;
  roundWindow_.ShowInFront(instance_);
}

void MainWindow::ViewRecordOfCommandLine() {
  if (!viewPath_.empty()) trendWindow_.ShowRecord(instance_, viewPath_);
}

void MainWindow::CreateChildControls() {
  // In index order, no identifiers: a sender is known by its handle. A
  // control that cannot be created is left without a handle.
  for (int i = 0; i < kControlCount; ++i) {
    const ControlRow& row = ControlTableRow(i);
    HWND handle = CreateWindowExW(0, WideFromCp1251(ControlClassName(row.controlClass)).c_str(),
                                  WideFromCp1251(row.text).c_str(), row.style, row.x, row.y,
                                  row.width, row.height, window_, nullptr, instance_, nullptr);
    // The layout's widths hold the full texts in the dialog font; the
    // system font that a control takes by default is wider on some systems
    // (Wine's), where "06.50" would show as "06.5".
    if (handle != nullptr) {
      SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                   FALSE);
    }
    controls_.SetControlHandle(i, handle);
  }
}

void MainWindow::CreateStatusBar() {
  HWND statusBar = CreateStatusWindowW(WS_CHILD | WS_VISIBLE,
                                       WideFromCp1251(texts::kInitialStatus).c_str(), window_, 0);
  controls_.SetStatusBar(statusBar);
}

bool MainWindow::InstallPhoneButtonHook() {
  hookOwner = this;
  hook_ = SetWindowsHookExW(WH_MOUSE, &MainWindow::PhoneButtonHook, nullptr, GetCurrentThreadId());
  hookHandle = hook_;
  if (hook_ == nullptr) hookOwner = nullptr;
  return hook_ != nullptr;
}

void MainWindow::RemovePhoneButtonHook() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  hook_ = nullptr;
  hookHandle = nullptr;
  hookOwner = nullptr;
}

LRESULT CALLBACK MainWindow::PhoneButtonHook(int code, WPARAM wParam, LPARAM lParam) {
  // HC_ACTION only: a message that is merely peeked (HC_NOREMOVE) reaches the
  // hook again when it is taken, and is acted on then.
  if (code == HC_ACTION && wParam == WM_RBUTTONDBLCLK && hookOwner != nullptr) {
    const auto* mouse = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    const int control = hookOwner->controls_.ControlIndex(mouse->hwnd);
    if (ctl::IsPhoneButton(control)) hookOwner->terminal_.OnRightDoubleClick(control);
  }
  return CallNextHookEx(hookHandle, code, wParam, lParam);
}

bool MainWindow::StartTelephony() {
  // The Hayes layer's modems are the ports the settings name.
  if (useHayes_) LoadHayesModems(settings_, hayes_);
  DiallerFailure failure;
  const bool started = terminal_.StartTelephony(&failure);
  telephonyInitialised_ = terminal_.Modem().startTried;
  if (!started) ShowTelephonyError(failure);
  return started;
}

void MainWindow::SetTextLimits() {
  const EntryFieldRow* rows = EntryFieldRows();
  for (int i = 0; i < kEntryFieldCount; ++i) {
    HWND field = controls_.ControlHandle(rows[i].control);
    // EM_LIMITTEXT with 0 would lift the limit: only real limits are set.
    if (field != nullptr && rows[i].limit > 0) {
      SendMessageW(field, EM_LIMITTEXT, static_cast<WPARAM>(rows[i].limit), 0);
    }
  }
}

// The operator closes the window (or the system asks it to close). A message
// box up holds the poll thread's call: it is ended first, as if OK were
// pressed, and the close asked again behind it. Then the destruction steps
// run at once and the window, inert, is left to the end of the process,
// which follows: under Wine with no window manager DestroyWindow of a visible
// top-level window waits 2 s for a window state that never comes.
void MainWindow::CloseAtOnce() {
  if (controls_.EndMessageBoxes()) {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    return;
  }
  HWND window = window_;
  RunDestructionSteps();
  // Whatever still reaches the window goes to the default procedure: the
  // object behind it is released after the message loop.
  UntieWindow(window);
  window_ = nullptr;
}

void MainWindow::RunDestructionSteps() {
  // A round ends first: it ends its session and hangs up, and writes its file.
  round_.Close();
  // Whatever releases the link from here on, the journal says why.
  journal_.LinkClosing(LinkCloseReason::ProgramEnd);
  // No message box from here on: a reply landing while the poll thread
  // stops would hold the close until the operator pressed OK.
  controls_.BeginClosing();
  // The poll thread ends first, while everything it uses, and everything its
  // control updates repaint, still exists.
  pollThreadStopped_ = pollThread_.Stop(pollStop_, link_);
  // A reading of earlier sessions still running stops within a few lines.
  historyStopped_ = history_.Stop(3000);
  tone_.Stop();
  brushes_.Release();
  trendWindow_.LeaveToProcessEnd();
  journalWindow_.LeaveToProcessEnd();
  alarmWindow_.LeaveToProcessEnd();
  reportDialog_.LeaveToProcessEnd();
  FlashForAlarms(false);
  roundWindow_.LeaveToProcessEnd();
  RemovePhoneButtonHook();
  help_.LeaveToProcessEnd();
  if (timerStarted_) KillTimer(window_, kPeekTimerId);
  timerStarted_ = false;
  terminal_.CloseLinkAtEnd();
  if (telephonyInitialised_) {
    terminal_.ShutdownTelephonyAtEnd();
    telephonyInitialised_ = false;
  }
  journal_.ProgramEnded();
  // After the link's release, so that the journal's last line is written too.
  recordWriter_.Stop();  // writes the rows still queued
  pollThread_.ReleaseHandle();
  // A thread that did not stop in time may still use the signals and the
  // lock: they are then left to the end of the process.
  if (pollThreadStopped_) sharedObjects_.Release();
  terminal_.SaveSettingsAtEnd();
  dpiLayout_.Release(window_, controls_);
  controls_.DetachMainWindow();
  PostQuitMessage(0);
}

void MainWindow::ShowFatalError(const char* text) {
  creationFailed_ = true;
  MessageBoxW(window_, WideFromCp1251(text).c_str(),
              WideFromCp1251(texts::kApplicationErrorTitle).c_str(), MB_OK | MB_ICONHAND);
  DestroyWindow(window_);
}

void MainWindow::ShowTelephonyError(const DiallerFailure& failure) {
  creationFailed_ = true;
  MessageBoxW(window_, WideFromCp1251(failure.text).c_str(), WideFromCp1251(failure.title).c_str(),
              MB_OK | MB_ICONHAND);
  DestroyWindow(window_);
}
