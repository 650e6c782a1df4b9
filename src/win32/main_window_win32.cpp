#include "win32/main_window_win32.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "app/alarm_settings.h"
#include "screen/alarm_texts.h"
#include "screen/control_indices.h"
#include "screen/control_table.h"
#include "screen/entry_field_table.h"
#include "screen/texts.h"
#include "win32/record_folder_win32.h"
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

// The colour requests of list boxes, buttons, dialogs and scroll bars.
bool IsUnhandledColourRequest(UINT message) {
  return message >= WM_CTLCOLORLISTBOX && message <= WM_CTLCOLORSCROLLBAR;
}

// The platform's longest path, without its terminating zero.
constexpr std::size_t kPlatformPathLimit = MAX_PATH - 1;

// The paint that asks for a control's colours covers the whole control.
bool PaintsWholeControl(HWND control, HDC context) {
  RECT clip;
  RECT client;
  if (GetClipBox(context, &clip) != SIMPLEREGION || !GetClientRect(control, &client)) return false;
  return clip.left <= client.left && clip.top <= client.top && clip.right >= client.right &&
         clip.bottom >= client.bottom;
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, const CommandLineChoices& choices)
    : instance_(instance),
      help_(instance),
      dpiLayout_(kMainWindowWidth, kMainWindowHeight),
      tapi_(instance),
      assembly_(
          PlatformSeams{
              controls_, machineSettings_, userSettings_, clock_, port_, modemPort_, tapi_,
              RunningUnderWine(), tone_, sharedObjects_.Signals(), sharedObjects_.Lock(),
              [this](WorkSignal& work) { sharedObjects_.NotifyConnectChanges(work); }, recordFile_,
              lineLogFile_, pollThread_, *this, kPlatformPathLimit, "\\", ORB_PROGRAM_VERSION},
          choices),
      viewPath_(choices.viewPath) {}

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
      terminal().OnTimerTick();
      WatchAlarms();
      assembly_.round().Tick();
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
  const ColourAnswer answer = terminal().Colours(request, control);
  HBRUSH fill = answer.applies ? brushes_.Brush(answer.fill) : nullptr;
  // The colours this paint gets: the default ones without a fill.
  assembly_.shownControls().Painted(control, fill != nullptr ? ColourKey(answer) : 0,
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
      terminal().OnButtonClicked(control);
      break;
    case CBN_SELCHANGE:  // also STN_DBLCLK of a valve label, which does nothing
      if (control == ctl::kDeviceList) terminal().OnDeviceListChanged();
      break;
    case EN_KILLFOCUS:
      terminal().OnFieldKillFocus(control);
      break;
    case EN_UPDATE:
      terminal().OnFieldUpdate(control);
      break;
    default:
      break;
  }
}

bool MainWindow::RunCreationSteps(HWND window) {
  window_ = window;
  return assembly_.Start(*this);
}

void MainWindow::CreateChildWindows() {
  controls_.AttachMainWindow(window_);
  CreateChildControls();
  CreateStatusBar();
  dpiLayout_.Apply(window_, controls_);
}

void MainWindow::PrepareInput() {
  brushes_.Create();
  InstallPhoneButtonHook();
}

bool MainWindow::StartTimer() {
  if (SetTimer(window_, kPeekTimerId, kPeekTimerPeriodMs, nullptr) == 0) {
    ShowFatalError(texts::kTimerFailed);
    return false;
  }
  timerStarted_ = true;
  return true;
}

void MainWindow::AlarmsReady(const std::string& recordFolder) {
  SettingsStore& settings = assembly_.settings();
  alarmListOpensItself_ = ReadAlarmListOpensItself(settings);
  alarmWindow_.SetOpensItself(alarmListOpensItself_);
  alarmWindow_.SetCallbacks([this] { FlashForAlarms(false); },
                            [this](bool on) {
                              alarmListOpensItself_ = on;
                              WriteAlarmListOpensItself(assembly_.settings(), on);
                            });
  reportDialog_.SetSource(recordFolder, [this] { return ReportSiteOfNow(); });
  trendWindow_.SetReportDialog(reportDialog_);
  journalWindow_.SetReportDialog(reportDialog_);
}

void MainWindow::RecordsStarted(const std::string& recordFolder) {
  trendWindow_.SetRecordFolder(recordFolder);
  journalWindow_.SetRecordFolder(recordFolder);
  history_.Start(recordFolder, clock_.Now().unixMs);
}

void MainWindow::FinishCreation() {
  SetTextLimits();
  AddTrendsMenuItem();
}

std::string MainWindow::RecordFolder(SettingsStore& settings) {
  return RecordFolderSetting(settings);
}

std::string MainWindow::ProgramFolder() {
  wchar_t program[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  const std::string path = length > 0 && length < MAX_PATH ? Utf8FromWide(program) : std::string();
  const std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void MainWindow::WatchAlarms() {
  const std::uint32_t newest = alarms().NewestId();
  if (alarms().UnacknowledgedCount() == 0) {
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
  terminal().Address().Copy(address);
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
    if (ctl::IsPhoneButton(control)) hookOwner->terminal().OnRightDoubleClick(control);
  }
  return CallNextHookEx(hookHandle, code, wParam, lParam);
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
  assembly_.Stop(*this);
}

void MainWindow::StopWindowParts() {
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
}

void MainWindow::ReleaseSharedObjects(bool pollThreadStopped) {
  if (pollThreadStopped) sharedObjects_.Release();
}

void MainWindow::DetachWindow() {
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
