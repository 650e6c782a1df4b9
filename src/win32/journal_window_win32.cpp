/*
 * Builds the window with its controls, answers its messages and takes it down again. ShowInFront
 * creates the window and children, scales them, fills the list and starts the timer before
 * anything is shown. From then on WindowMessage passes each message to HandleMessage, where the
 * timer fetches new events, drawing and sizing go to the layout code and the controls'
 * notifications go to HandleCommand. window_ and list_ tell all of these whether the window
 * exists; they are nulled at every way out, so that a later ShowInFront builds a new one.
 */
#include "win32/journal_window_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "screen/texts.h"
#include "win32/dpi_win32.h"
#include "win32/shell_names.h"
#include "win32/wide_text.h"
#include "win32/window_class_win32.h"
#include "win32/window_fit_win32.h"
#include "win32/window_front_win32.h"
#include "win32/window_thunk_win32.h"

namespace {

constexpr UINT_PTR kRefreshTimerId = 1;
// Two looks a second at the journal: an event may wait about half a second before the list takes
// it.
constexpr UINT kRefreshPeriodMs = 500;
// The window's size at 96 DPI, scaled to the display's.
constexpr int kWindowWidth = 820;
constexpr int kWindowHeight = 480;

// Children start with no size, which Layout gives them later, and with no identifier, which is why
// HandleCommand compares handles. The converted text is a temporary that lives until the call has
// returned.
HWND CreateChild(HWND parent, HINSTANCE instance, const wchar_t* className, const char* text,
                 DWORD style, DWORD exStyle = 0) {
  return CreateWindowExW(exStyle, className, text != nullptr ? WideFromCp1251(text).c_str() : L"",
                         WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent, nullptr, instance,
                         nullptr);
}

}  // namespace

bool JournalWindow::RegisterClassOnce(HINSTANCE instance) {
  return RegisterWindowClassOnce(instance, shell_names::kJournalWindowClass,
                                 &OwnedWindowProc<JournalWindow>);
}

void JournalWindow::ShowInFront(HINSTANCE instance) {
  if (BringExistingWindowToFront(window_)) return;
  if (!RegisterClassOnce(instance)) return;
  // Messages arrive before this call returns; WindowMessage therefore sets window_ itself at
  // WM_NCCREATE. The size passed is the unscaled one, corrected below once the window's DPI can be
  // asked.
  window_ = CreateWindowExW(0, shell_names::kJournalWindowClass,
                            WideFromCp1251(texts::kJournalWindowTitle).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 160, 120, kWindowWidth,
                            kWindowHeight, nullptr, nullptr, instance, this);
  if (window_ == nullptr) return;
  AddReportMenuItem(window_);
  CreateChildren(instance);
  ScaleWindowToDpiWithinWorkArea(window_, WindowDpi(window_));
  // After the children exist, since it hands them the font, and before the list is filled, so that
  // the font is there to measure lines with.
  UseDpi(WindowDpi(window_));
  // A window closed while it showed a day's file does not open again in that state.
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
  // A name's place in the box is the value of its JournalFilter: HandleCommand casts the chosen
  // index straight to it. The box is unsorted, so the table must keep the enumeration's order.
  for (const char* name : texts::kJournalFilterNames) {
    SendMessageW(filterBox_, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(WideFromCp1251(name).c_str()));
  }
  // filter_ outlives the window, so a reopened one shows the group chosen last.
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
  // The list is drawn by DrawItem yet keeps its strings. It has no sorting style, as an item's
  // index must remain its index in shown_.
  const DWORD style = WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                      LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
  list_ = CreateChild(window_, instance, L"LISTBOX", nullptr, style, WS_EX_CLIENTEDGE);
  // The procedure and the identifier 1 together name a subclass; WM_DESTROY must pass the same
  // pair to remove it.
  SetWindowSubclass(list_, &JournalWindow::ListProc, 1, reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(findEdit_, &JournalWindow::FindProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void JournalWindow::LeaveToProcessEnd() {
  if (window_ != nullptr && IsWindow(window_)) {
    KillTimer(window_, kRefreshTimerId);
    // Its messages, if any still came, go to the default procedure.
    UntieWindow(window_);
  }
  // With window_ null, a later Destroy no longer touches the window and releases only the
  // measuring context and the font.
  window_ = nullptr;
  list_ = nullptr;
}

// May run more than once, as each handle is nulled after its release. It also serves after the
// user has closed the window: WM_DESTROY leaves the context and the font, which the next UseDpi
// takes up again.
void JournalWindow::Destroy() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
  list_ = nullptr;
  // The context goes before the font, which is selected into it and could not be deleted until
  // then.
  if (measureDc_ != nullptr) DeleteDC(measureDc_);
  measureDc_ = nullptr;
  if (fontOwned_ && font_ != nullptr) DeleteObject(font_);
  font_ = nullptr;
  fontOwned_ = false;
}

LRESULT JournalWindow::WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) window_ = window;
  // After WM_DESTROY has nulled window_, the last messages of the window end here in the default
  // procedure.
  if (window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  return HandleMessage(message, wParam, lParam);
}

void JournalWindow::HandleCommand(WPARAM wParam, LPARAM lParam) {
  const HWND from = reinterpret_cast<HWND>(lParam);
  const UINT code = HIWORD(wParam);
  if (from == filterBox_ && code == CBN_SELCHANGE) {
    const int chosen = static_cast<int>(SendMessageW(filterBox_, CB_GETCURSEL, 0, 0));
    // With nothing selected the box answers -1; the filter then stays as it was.
    if (chosen >= 0 && chosen < kJournalFilterCount) filter_ = static_cast<JournalFilter>(chosen);
    RebuildList();
    SetFocus(list_);
  } else if (from == findButton_ && code == BN_CLICKED) {
    // A negative key state means that Shift is held, which turns the search backwards.
    FindNext(GetKeyState(VK_SHIFT) < 0);
  } else if (from == dayButton_ && code == BN_CLICKED) {
    ChooseDay();
    SetFocus(list_);
  } else if (from == todayButton_ && code == BN_CLICKED) {
    ShowToday();
    SetFocus(list_);
  } else if (from == findEdit_ && code == EN_CHANGE) {
    // The note belongs to the former search text, so typing clears it.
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
      // The least size follows dpi_: 360 by 200 at 96 DPI, 540 by 300 at 144.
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
      // Asked while the list is being created, before UseDpi runs, so the answer is the height
      // left from the field's initial value or from an earlier window.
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
      // The new font and widths come first, so that a WM_SIZE sent by the move below already lays
      // out with them.
      UseDpi(HIWORD(wParam));
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      FitWindowToWorkArea(window_);
      // Called outright, because no WM_SIZE comes if the size has stayed the same.
      Layout();
      return 0;
    }
    case WM_DESTROY:
      KillTimer(window_, kRefreshTimerId);
      // The parent gets WM_DESTROY while its children still exist, so their subclasses can still
      // be removed here.
      if (list_ != nullptr) RemoveWindowSubclass(list_, &JournalWindow::ListProc, 1);
      if (findEdit_ != nullptr) RemoveWindowSubclass(findEdit_, &JournalWindow::FindProc, 1);
      window_ = nullptr;
      list_ = nullptr;
      return 0;
    case WM_SYSCOMMAND:
      // Commands that the report does not take must go on to the default procedure, or moving,
      // sizing and closing would stop working.
      if (OpenReportOnCommand(reportDialog_, window_, wParam)) return 0;
      return DefWindowProcW(window_, message, wParam, lParam);
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}
