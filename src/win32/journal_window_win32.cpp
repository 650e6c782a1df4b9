#include "win32/journal_window_win32.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <string>

#include "screen/texts.h"
#include "win32/dpi_win32.h"
#include "win32/shell_names.h"
#include "win32/wide_text.h"
#include "win32/window_fit_win32.h"
#include "win32/window_front_win32.h"
#include "win32/window_thunk_win32.h"

namespace {

constexpr UINT_PTR kRefreshTimerId = 1;
constexpr UINT kRefreshPeriodMs = 500;
// The list keeps at most this many lines; the oldest go first.
constexpr std::size_t kListLineLimit = 20000;
// The window's size at 96 DPI, scaled to the display's.
constexpr int kWindowWidth = 820;
constexpr int kWindowHeight = 480;

// "18.12.2026 19:20:01"
std::wstring TimeText(WallTime time) {
  const CivilTime c = LocalCivilTime(time);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d.%02d.%04d %02d:%02d:%02d", c.day, c.month, c.year,
                c.hour, c.minute, c.second);
  return WideFromCp1251(stamp);
}

// The line as the list holds it, and as a copy gives it: tab-separated.
std::wstring ListText(const std::wstring& time, const std::wstring& kind,
                      const std::wstring& text) {
  return time + L'\t' + kind + L'\t' + text;
}

HWND CreateChild(HWND parent, HINSTANCE instance, const wchar_t* className, const char* text,
                 DWORD style, DWORD exStyle = 0) {
  return CreateWindowExW(exStyle, className, text != nullptr ? WideFromCp1251(text).c_str() : L"",
                         WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent, nullptr, instance,
                         nullptr);
}

}  // namespace

bool JournalWindow::RegisterClassOnce(HINSTANCE instance) {
  WNDCLASSW existing;
  if (GetClassInfoW(instance, shell_names::kJournalWindowClass, &existing)) return true;
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = &OwnedWindowProc<JournalWindow>;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, WideFromCp1251(shell_names::kIconResource).c_str());
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = shell_names::kJournalWindowClass;
  return RegisterClassW(&windowClass) != 0;
}

void JournalWindow::ShowInFront(HINSTANCE instance) {
  if (BringExistingWindowToFront(window_)) return;
  if (!RegisterClassOnce(instance)) return;
  window_ = CreateWindowExW(0, shell_names::kJournalWindowClass,
                            WideFromCp1251(texts::kJournalWindowTitle).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 160, 120, kWindowWidth,
                            kWindowHeight, nullptr, nullptr, instance, this);
  if (window_ == nullptr) return;
  AddReportMenuItem(window_);
  CreateChildren(instance);
  ScaleWindowToDpiWithinWorkArea(window_, WindowDpi(window_));
  UseDpi(WindowDpi(window_));
  live_ = true;
  RebuildList();
  SetTimer(window_, kRefreshTimerId, kRefreshPeriodMs, nullptr);
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  SetForegroundWindow(window_);
  SetFocus(list_);
}

void JournalWindow::CreateChildren(HINSTANCE instance) {
  showLabel_ = CreateChild(window_, instance, L"STATIC", texts::kJournalShowLabel, SS_NOPREFIX);
  filterBox_ = CreateChild(window_, instance, L"COMBOBOX", nullptr,
                           WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
  for (const char* name : texts::kJournalFilterNames) {
    SendMessageW(filterBox_, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(WideFromCp1251(name).c_str()));
  }
  SendMessageW(filterBox_, CB_SETCURSEL, static_cast<WPARAM>(filter_), 0);
  findLabel_ = CreateChild(window_, instance, L"STATIC", texts::kJournalFindLabel, SS_NOPREFIX);
  findEdit_ = CreateChild(window_, instance, L"EDIT", nullptr, WS_TABSTOP | ES_AUTOHSCROLL,
                          WS_EX_CLIENTEDGE);
  findButton_ = CreateChild(window_, instance, L"BUTTON", texts::kJournalFindNext, WS_TABSTOP);
  dayButton_ = CreateChild(window_, instance, L"BUTTON", texts::kJournalOpenDay, WS_TABSTOP);
  todayButton_ = CreateChild(window_, instance, L"BUTTON", texts::kJournalToday, WS_TABSTOP);
  EnableWindow(todayButton_, FALSE);
  note_ = CreateChild(window_, instance, L"STATIC", nullptr, SS_NOPREFIX);
  const char* titles[kColumnCount] = {texts::kJournalColumnTime, texts::kJournalColumnKind,
                                      texts::kJournalColumnText};
  for (int i = 0; i < kColumnCount; ++i) {
    titles_[i] = CreateChild(window_, instance, L"STATIC", titles[i], SS_NOPREFIX);
  }
  const DWORD style = WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                      LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
  list_ = CreateChild(window_, instance, L"LISTBOX", nullptr, style, WS_EX_CLIENTEDGE);
  SetWindowSubclass(list_, &JournalWindow::ListProc, 1, reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(findEdit_, &JournalWindow::FindProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void JournalWindow::LeaveToProcessEnd() {
  if (window_ != nullptr && IsWindow(window_)) {
    KillTimer(window_, kRefreshTimerId);
    // Its messages, if any still came, go to the default procedure.
    UntieWindow(window_);
  }
  window_ = nullptr;
  list_ = nullptr;
}

void JournalWindow::Destroy() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
  list_ = nullptr;
  if (measureDc_ != nullptr) DeleteDC(measureDc_);
  measureDc_ = nullptr;
  if (fontOwned_ && font_ != nullptr) DeleteObject(font_);
  font_ = nullptr;
  fontOwned_ = false;
}

bool JournalWindow::Shows(const Line& line) const {
  return FilterShows(filter_, line.kind);
}

JournalWindow::Line JournalWindow::LineOf(const JournalEvent& event) {
  const int kind = static_cast<int>(event.kind);
  const char* label = kind >= 0 && kind < kJournalKindCount ? texts::kJournalKindLabels[kind] : "";
  return Line{event.kind, TimeText(event.time), WideFromCp1251(label), WideFromCp1251(event.text)};
}

void JournalWindow::AddLine(const JournalEvent& event) {
  Line line = LineOf(event);
  MeasureLine(line);
  lines_.push_back(std::move(line));
  const Line& added = lines_.back();
  if (!Shows(added)) return;
  shown_.push_back(firstLine_ + lines_.size() - 1);
  SendMessageW(list_, LB_ADDSTRING, 0,
               reinterpret_cast<LPARAM>(ListText(added.time, added.kindLabel, added.text).c_str()));
}

// The oldest lines beyond the limit leave the store and the list.
void JournalWindow::DropOldestLines() {
  while (lines_.size() > kListLineLimit) {
    lines_.pop_front();
    ++firstLine_;
    if (!shown_.empty() && shown_.front() < firstLine_) {
      shown_.pop_front();
      SendMessageW(list_, LB_DELETESTRING, 0, 0);
    }
  }
}

void JournalWindow::TakeNewEvents() {
  if (list_ == nullptr || !live_) return;
  std::vector<JournalEvent> events;
  seen_ = journal_.CopySince(seen_, &events);
  if (events.empty()) return;
  const int countBefore = static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0));
  // Follows the new events only while the end of the list is in view.
  RECT client;
  GetClientRect(list_, &client);
  const int perPage = itemHeight_ > 0 ? client.bottom / itemHeight_ : 1;
  const int top = static_cast<int>(SendMessageW(list_, LB_GETTOPINDEX, 0, 0));
  const bool atEnd = top + perPage >= countBefore;
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  for (const JournalEvent& event : events) AddLine(event);
  DropOldestLines();
  const int count = static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0));
  if (atEnd) {
    SendMessageW(list_, LB_SETTOPINDEX, static_cast<WPARAM>(count > perPage ? count - perPage : 0),
                 0);
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  Layout();
  InvalidateRect(list_, nullptr, TRUE);
}

// The list anew from the lines kept, under the filter; its end in view.
void JournalWindow::RebuildList() {
  if (list_ == nullptr) return;
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  shown_.clear();
  if (live_) {
    lines_.clear();
    firstLine_ = 0;
    seen_ = 0;
    MeasureAllLines();
    std::vector<JournalEvent> events;
    seen_ = journal_.CopySince(0, &events);
    for (const JournalEvent& event : events) AddLine(event);
    DropOldestLines();
  } else {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const Line& line = lines_[i];
      if (!Shows(line)) continue;
      shown_.push_back(firstLine_ + i);
      SendMessageW(
          list_, LB_ADDSTRING, 0,
          reinterpret_cast<LPARAM>(ListText(line.time, line.kindLabel, line.text).c_str()));
    }
  }
  const int count = static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0));
  if (count > 0) {
    SendMessageW(list_, LB_SETCARETINDEX, static_cast<WPARAM>(count - 1), FALSE);
    SendMessageW(list_, LB_SETTOPINDEX, static_cast<WPARAM>(count - 1), 0);
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  Layout();
  InvalidateRect(list_, nullptr, TRUE);
}

void JournalWindow::ShowToday() {
  live_ = true;
  SetWindowTextW(window_, WideFromCp1251(texts::kJournalWindowTitle).c_str());
  EnableWindow(todayButton_, FALSE);
  SetNote("");
  RebuildList();
}

// The standard open dialog in the record folder; the day's file replaces the
// live journal in the list until "Сегодня".
void JournalWindow::ChooseDay() {
  wchar_t file[MAX_PATH] = {};
  std::wstring filter = WideFromCp1251(texts::kJournalFileFilterName);
  filter += L'\0';
  filter += L"orb-journal-*.csv";
  filter += L'\0';
  filter += WideFromCp1251(texts::kAllFilesFilterName);
  filter += L'\0';
  filter += L"*.*";
  filter += L'\0';
  const std::wstring folder = WideFromUtf8(recordFolder_);
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&dialog)) return;
  const std::vector<JournalEvent> events = ReadJournalFile(Utf8FromWide(file));
  live_ = false;
  lines_.clear();
  firstLine_ = 0;
  MeasureAllLines();
  for (const JournalEvent& event : events) {
    Line line = LineOf(event);
    MeasureLine(line);
    lines_.push_back(std::move(line));
  }
  while (lines_.size() > kListLineLimit) lines_.pop_front();
  const wchar_t* name = file + dialog.nFileOffset;
  char title[MAX_PATH + 64];
  std::snprintf(title, sizeof title, texts::kJournalDayTitleFormat, "");
  SetWindowTextW(window_, (WideFromCp1251(title) + name).c_str());
  EnableWindow(todayButton_, TRUE);
  SetNote(events.empty() ? texts::kJournalDayEmpty : "");
  RebuildList();
}

LRESULT JournalWindow::WindowMessage(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
  if (message == WM_NCCREATE) window_ = window;
  if (window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  return HandleMessage(message, wParam, lParam);
}

void JournalWindow::HandleCommand(WPARAM wParam, LPARAM lParam) {
  const HWND from = reinterpret_cast<HWND>(lParam);
  const UINT code = HIWORD(wParam);
  if (from == filterBox_ && code == CBN_SELCHANGE) {
    const int chosen = static_cast<int>(SendMessageW(filterBox_, CB_GETCURSEL, 0, 0));
    if (chosen >= 0 && chosen < kJournalFilterCount) filter_ = static_cast<JournalFilter>(chosen);
    RebuildList();
    SetFocus(list_);
  } else if (from == findButton_ && code == BN_CLICKED) {
    FindNext(GetKeyState(VK_SHIFT) < 0);
  } else if (from == dayButton_ && code == BN_CLICKED) {
    ChooseDay();
    SetFocus(list_);
  } else if (from == todayButton_ && code == BN_CLICKED) {
    ShowToday();
    SetFocus(list_);
  } else if (from == findEdit_ && code == EN_CHANGE) {
    SetNote("");
  }
}

LRESULT JournalWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (list_ != nullptr) Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize.x = Px(360);
      limits->ptMinTrackSize.y = Px(200);
      return 0;
    }
    case WM_TIMER:
      TakeNewEvents();
      return 0;
    case WM_SETFOCUS:
      if (list_ != nullptr) SetFocus(list_);
      return 0;
    case WM_COMMAND:
      HandleCommand(wParam, lParam);
      return 0;
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(itemHeight_);
      return TRUE;
    case WM_DRAWITEM:
      DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) == list_) {
        ShowListMenu(lParam);
        return 0;
      }
      return DefWindowProcW(window_, message, wParam, lParam);
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      UseDpi(HIWORD(wParam));
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      FitWindowToWorkArea(window_);
      Layout();
      return 0;
    }
    case WM_DESTROY:
      KillTimer(window_, kRefreshTimerId);
      if (list_ != nullptr) RemoveWindowSubclass(list_, &JournalWindow::ListProc, 1);
      if (findEdit_ != nullptr) RemoveWindowSubclass(findEdit_, &JournalWindow::FindProc, 1);
      window_ = nullptr;
      list_ = nullptr;
      return 0;
    case WM_SYSCOMMAND:
      if (OpenReportOnCommand(reportDialog_, window_, wParam)) return 0;
      return DefWindowProcW(window_, message, wParam, lParam);
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}
