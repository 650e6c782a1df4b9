/*
 * Shows the alarms as an owner-drawn list with buttons to acknowledge them. A timer calls Refresh,
 * which rebuilds the rows when the generation of alarms_ has changed. RowOf packs an alarm into
 * one tab-separated string, the list stores it with the alarm's id, and DrawItem splits it again
 * and takes its colours from states_, which runs parallel to the rows. Enter and the buttons lead
 * to the same two acknowledge methods, which refresh at once. ShowInFront creates the children
 * before UseDpi, since UseDpi gives them fonts and places; a null window_ or list_ means that
 * there is no window to work on.
 */
#include "win32/alarm_window_win32.h"

#include <commctrl.h>

#include <cstdio>

#include "alarms/alarm_journal.h"
#include "calendar/civil_time.h"
#include "screen/alarm_texts.h"
#include "win32/dpi_win32.h"
#include "win32/shell_names.h"
#include "win32/wide_text.h"
#include "win32/window_class_win32.h"
#include "win32/window_fit_win32.h"
#include "win32/window_front_win32.h"
#include "win32/window_thunk_win32.h"

namespace {

constexpr UINT_PTR kRefreshTimerId = 1;
// The longest usual wait before a change made elsewhere shows up; a tick with an unchanged
// generation costs one comparison in Refresh.
constexpr UINT kRefreshPeriodMs = 250;
constexpr int kWindowWidth = 980;
constexpr int kWindowHeight = 360;
// Has to agree with the cells in RowOf, the titles in PaintHeader and the left edges in kColumns.
constexpr int kColumnCount = 6;
// The columns' left edges in the list, in pixels of the dialog font.
constexpr int kColumns[kColumnCount] = {4, 180, 380, 495, 610, 790};
constexpr int kButtonHeight = 24;
constexpr int kMargin = 6;

// "18.12 19:20:01".
std::string ShortTime(WallTime time) {
  const CivilTime c = LocalCivilTime(time);
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d %02d:%02d:%02d", c.day, c.month, c.hour, c.minute,
                c.second);
  return text;
}

// Builds the row in the column order of kColumns. The time an alarm went stays empty while it is
// active, and the last cell stays empty until it is acknowledged. DrawItem splits at the tabs, so
// a tab inside a cell would push the later cells one column to the right.
std::wstring RowOf(const Alarm& alarm, const FailureCodes& codes) {
  std::string state = texts::kAlarmStateLabels[static_cast<int>(alarm.State())];
  if (alarm.unknown) state += std::string(" (") + texts::kAlarmNoLink + ")";
  std::string meaning = AlarmMeaning(alarm, codes);
  if (alarm.site[0] != '\0') meaning = std::string(alarm.site) + ": " + meaning;
  const std::string cells[kColumnCount] = {
      texts::kAlarmKindLabels[static_cast<int>(alarm.kind)],
      meaning,
      ShortTime(alarm.came),
      alarm.active ? std::string() : ShortTime(alarm.went),
      state,
      alarm.acknowledged ? ShortTime(alarm.acknowledgedAt) + " " + alarm.acknowledgedBy
                         : std::string()};
  std::wstring row;
  for (int i = 0; i < kColumnCount; ++i) {
    if (i > 0) row += L'\t';
    row += WideFromCp1251(cells[i].c_str());
  }
  return row;
}

bool ControlHeld() {
  // The high bit is the key's state as of the message being handled, not of this instant, so it
  // belongs to the Enter that ListProc has just received.
  return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

// The height of `font`'s lines as drawn in `window`.
int FontHeight(HWND window, HFONT font) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  // The window's own font goes back in before the DC is released; `font` belongs to the caller and
  // must not stay selected.
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return metrics.tmHeight;
}

}  // namespace

// Either callback may be empty: HandleMessage tests each before it calls it. onFront runs when the
// window is activated, onOpensItself with the new state when the box is clicked.
void AlarmWindow::SetCallbacks(std::function<void()> onFront,
                               std::function<void(bool)> onOpensItself) {
  onFront_ = std::move(onFront);
  onOpensItself_ = std::move(onOpensItself);
}

bool AlarmWindow::RegisterClassOnce(HINSTANCE instance) {
  return RegisterWindowClassOnce(instance, shell_names::kAlarmWindowClass,
                                 &OwnedWindowProc<AlarmWindow>);
}

// With `activate` false a closed window opens without taking the keyboard from the one in use.
// With it true, an existing window is brought forward, and a new one is created if that does not
// succeed.
void AlarmWindow::ShowInFront(HINSTANCE instance, bool activate) {
  if (window_ != nullptr && !activate) return;  // open already: left where it is
  if (BringExistingWindowToFront(window_)) return;
  if (!RegisterClassOnce(instance)) return;
  // `this` travels as the creation parameter. Messages arrive before this call returns, which is
  // why WindowMessage sets window_ itself at WM_NCCREATE.
  window_ = CreateWindowExW(0, shell_names::kAlarmWindowClass,
                            WideFromCp1251(texts::kAlarmWindowTitle).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 120, 80, kWindowWidth,
                            kWindowHeight, nullptr, nullptr, instance, this);
  if (window_ == nullptr) return;
  CreateChildren(instance);
  dpi_ = WindowDpi(window_);
  ScaleWindowToDpiWithinWorkArea(window_, dpi_);
  UseDpi(dpi_);
  // Forced, because the list is new and empty while shownGeneration_ may still match from an
  // earlier opening; a plain refresh would then leave it empty.
  Refresh(true);
  SetTimer(window_, kRefreshTimerId, kRefreshPeriodMs, nullptr);
  ShowWindow(window_, activate ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
  UpdateWindow(window_);
  if (activate) {
    SetForegroundWindow(window_);
    SetFocus(list_);
  }
}

void AlarmWindow::CreateChildren(HINSTANCE instance) {
  // LBS_HASSTRINGS makes the list keep the row texts that DrawItem reads back. There is no
  // LBS_SORT, so the rows stay in the order in which Refresh adds them and states_ can be indexed
  // by row.
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_OWNERDRAWFIXED |
                      LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", style, 0, 0, 0, 0, window_, nullptr,
                          instance, nullptr);
  // The procedure and the id 1 together name this subclass; WM_DESTROY must pass the same pair to
  // remove it.
  SetWindowSubclass(list_, &AlarmWindow::ListProc, 1, reinterpret_cast<DWORD_PTR>(this));
  auto button = [&](const char* text, DWORD kind) {
    HWND handle = CreateWindowExW(0, L"BUTTON", WideFromCp1251(text).c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, 0, 0, 0, 0, window_,
                                  nullptr, instance, nullptr);
    return handle;
  };
  acknowledgeButton_ = button(texts::kAlarmAcknowledgeButton, BS_PUSHBUTTON);
  acknowledgeAllButton_ = button(texts::kAlarmAcknowledgeAllButton, BS_PUSHBUTTON);
  opensItselfBox_ = button(texts::kAlarmOpensItself, BS_AUTOCHECKBOX);
  SendMessageW(opensItselfBox_, BM_SETCHECK, opensItself_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

// font_ is deleted only when fontOwned_ says that it was made for this window; the bold font is
// always its own. The cleared handles leave a second call nothing to delete.
void AlarmWindow::ReleaseFonts() {
  if (fontOwned_ && font_ != nullptr) DeleteObject(font_);
  if (boldFont_ != nullptr) DeleteObject(boldFont_);
  font_ = nullptr;
  boldFont_ = nullptr;
  fontOwned_ = false;
}

// Makes the fonts for `dpi`, hands them to the children and lays the window out again. The old
// fonts are deleted only after the children have the new ones, because a control goes on using the
// handle it was given without owning it. This also frees fonts left from an earlier opening, since
// WM_DESTROY does not release them.
void AlarmWindow::UseDpi(int dpi) {
  dpi_ = dpi;
  HFONT oldFont = font_;
  HFONT oldBold = boldFont_;
  const bool oldOwned = fontOwned_;
  font_ = CreateDialogFontForDpi(dpi, &fontOwned_);
  // The bold font copies every property of the dialog font except the weight.
  LOGFONTW bold{};
  GetObjectW(font_, sizeof bold, &bold);
  bold.lfWeight = FW_BOLD;
  boldFont_ = CreateFontIndirectW(&bold);
  for (HWND child : {list_, acknowledgeButton_, acknowledgeAllButton_, opensItselfBox_}) {
    if (child != nullptr) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  // The rows in the bold font with room around it; the header as high.
  headerHeight_ = FontHeight(window_, boldFont_) + Px(6);
  if (list_ != nullptr) SendMessageW(list_, LB_SETITEMHEIGHT, 0, headerHeight_);
  if (oldOwned && oldFont != nullptr) DeleteObject(oldFont);
  if (oldBold != nullptr) DeleteObject(oldBold);
  Layout();
}

// Lets go of the window without destroying it. The timer is stopped first, and the fonts are not
// released because the controls that still exist hold them.
void AlarmWindow::LeaveToProcessEnd() {
  if (window_ != nullptr && IsWindow(window_)) {
    KillTimer(window_, kRefreshTimerId);
    UntieWindow(window_);
  }
  window_ = nullptr;
  list_ = nullptr;
}

void AlarmWindow::Destroy() {
  // DestroyWindow runs the WM_DESTROY case before it returns, so window_ is already null by the
  // next line. The fonts go last, when no control uses them.
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
  list_ = nullptr;
  ReleaseFonts();
}

// Stacks the header strip, the list and the button row. The left edges given to Px are 6, 146 and
// 296; with widths of 130 the first button ends at 136 and the second at 276, so 10 remain between
// the buttons and 20 before the box.
void AlarmWindow::Layout() {
  RECT client;
  GetClientRect(window_, &client);
  const int buttonsTop = client.bottom - Px(kButtonHeight + kMargin);
  MoveWindow(list_, 0, headerHeight_, client.right, buttonsTop - Px(kMargin) - headerHeight_, TRUE);
  MoveWindow(acknowledgeButton_, Px(kMargin), buttonsTop, Px(130), Px(kButtonHeight), TRUE);
  MoveWindow(acknowledgeAllButton_, Px(kMargin + 140), buttonsTop, Px(130), Px(kButtonHeight),
             TRUE);
  MoveWindow(opensItselfBox_, Px(kMargin + 290), buttonsTop, Px(260), Px(kButtonHeight), TRUE);
  // The header is painted on the window itself, not by a control, so it has to be asked to
  // repaint.
  InvalidateRect(window_, nullptr, TRUE);
}

void AlarmWindow::UpdateTitle(int unacknowledged) {
  char title[96];
  if (unacknowledged > 0) {
    std::snprintf(title, sizeof title, texts::kAlarmWindowTitleCountFormat, unacknowledged);
  } else {
    std::snprintf(title, sizeof title, "%s", texts::kAlarmWindowTitle);
  }
  SetWindowTextW(window_, WideFromCp1251(title).c_str());
}

// Rebuilds the whole list, or returns early when the generation is the one already shown and
// `always` is false.
void AlarmWindow::Refresh(bool always) {
  if (list_ == nullptr) return;
  const std::uint64_t generation = alarms_.Generation();
  if (!always && generation == shownGeneration_) return;
  shownGeneration_ = generation;
  const int selected = static_cast<int>(SendMessageW(list_, LB_GETCURSEL, 0, 0));
  // The selection is remembered by alarm id, because a rebuild can move the same alarm to another
  // row.
  const LRESULT selectedId =
      selected >= 0 ? SendMessageW(list_, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0) : -1;
  const std::vector<Alarm> alarms = alarms_.Ordered();
  // Stops the list from painting while it is emptied and filled; it needs the invalidation after
  // redraw is switched on again to show the result.
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  states_.clear();
  int unacknowledged = 0;
  // If the selected alarm is no longer listed, the first row is taken; -1 on an empty list means
  // no selection.
  int select = alarms.empty() ? -1 : 0;
  int firstUnacknowledged = -1;
  for (const Alarm& alarm : alarms) {
    const auto index = SendMessageW(list_, LB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(RowOf(alarm, codes_).c_str()));
    SendMessageW(list_, LB_SETITEMDATA, static_cast<WPARAM>(index), alarm.id);
    if (static_cast<LRESULT>(alarm.id) == selectedId) select = static_cast<int>(index);
    states_.push_back(alarm.State());
    if (!alarm.acknowledged && firstUnacknowledged < 0)
      firstUnacknowledged = static_cast<int>(index);
    if (!alarm.acknowledged) ++unacknowledged;
  }
  // After an acknowledgement the next alarm to acknowledge is selected, so
  // that Enter after Enter goes down the list.
  if (selectNextUnacknowledged_ && firstUnacknowledged >= 0) select = firstUnacknowledged;
  // Cleared after one rebuild, so that later refreshes by the timer keep the operator's own
  // selection.
  selectNextUnacknowledged_ = false;
  if (select >= 0) SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
  UpdateTitle(unacknowledged);
}

// GetUserNameW fails when the name does not fit the buffer; "?" is then recorded in its place.
std::string AlarmWindow::UserName() const {
  wchar_t name[kAlarmUserCapacity] = {};
  DWORD length = kAlarmUserCapacity;
  if (!GetUserNameW(name, &length)) return "?";
  return Cp1251FromWide(name);
}

void AlarmWindow::AcknowledgeSelected() {
  const int selected = static_cast<int>(SendMessageW(list_, LB_GETCURSEL, 0, 0));
  if (selected < 0) return;
  // The row's item data is the alarm id stored by Refresh, so the right alarm is acknowledged even
  // if the order in alarms_ has changed since the rows were built.
  const auto id = static_cast<std::uint32_t>(
      SendMessageW(list_, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
  alarms_.Acknowledge(id, clock_.Now(), UserName().c_str());
  // Must be set before Refresh, which reads it and clears it.
  selectNextUnacknowledged_ = true;
  Refresh(false);
}

void AlarmWindow::AcknowledgeAll() {
  alarms_.AcknowledgeAll(clock_.Now(), UserName().c_str());
  Refresh(false);
}

void AlarmWindow::DrawItem(const DRAWITEMSTRUCT& item) {
  // An empty list with the focus asks for drawing with item -1; there is no row to draw.
  if (item.itemID == static_cast<UINT>(-1)) return;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const auto index = static_cast<std::size_t>(item.itemID);
  // A row without an entry in states_ yet, as between LB_ADDSTRING and push_back in Refresh, is
  // drawn in the plain window colours.
  const AlarmState state = index < states_.size() ? states_[index] : AlarmState::ActiveAcknowledged;
  HDC dc = item.hDC;
  // Active and not acknowledged: white on red, bold; gone and not
  // acknowledged: on yellow; acknowledged: as any list.
  COLORREF back = GetSysColor(COLOR_WINDOW);
  COLORREF fore = GetSysColor(COLOR_WINDOWTEXT);
  if (state == AlarmState::ActiveUnacknowledged) {
    back = RGB(200, 0, 0);
    fore = RGB(255, 255, 255);
  } else if (state == AlarmState::GoneUnacknowledged) {
    back = RGB(255, 236, 140);
  }
  HBRUSH fill = CreateSolidBrush(back);
  FillRect(dc, &item.rcItem, fill);
  DeleteObject(fill);
  SetTextColor(dc, fore);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont =
      SelectObject(dc, state == AlarmState::ActiveUnacknowledged && boldFont_ ? boldFont_ : font_);
  const int length = static_cast<int>(SendMessageW(list_, LB_GETTEXTLEN, item.itemID, 0));
  // LB_GETTEXTLEN leaves out the closing zero but LB_GETTEXT writes it, hence one character more
  // here and the cut afterwards. An error result of -1 counts as length 0.
  std::wstring line(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
  SendMessageW(list_, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(&line[0]));
  line.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  std::size_t start = 0;
  // Two tabs in a row give an empty part, so later cells keep their columns. For an active alarm
  // not yet acknowledged, column 3 is empty and column 5, after the last tab, is empty too;
  // finding no further tab ends the loop.
  for (int column = 0; column < kColumnCount; ++column) {
    const std::size_t tab = line.find(L'\t', start);
    const std::wstring part =
        line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start);
    RECT cell = item.rcItem;
    cell.left += Px(kColumns[column]);
    // A cell ends 4 short of the next column: the first runs from 4 to 176, as the second starts
    // at 180. Longer text ends in an ellipsis. The last column runs to the row's right edge.
    if (column + 1 < kColumnCount) cell.right = item.rcItem.left + Px(kColumns[column + 1] - 4);
    DrawTextW(dc, part.c_str(), static_cast<int>(part.size()), &cell,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (tab == std::wstring::npos) break;
    start = tab + 1;
  }
  SelectObject(dc, oldFont);
  // The selection as a thick frame, so that the row keeps its colours.
  if (selected) {
    RECT frame = item.rcItem;
    // Two one-pixel frames, the second inside the first, make the frame two pixels thick.
    for (int i = 0; i < 2; ++i) {
      FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      InflateRect(&frame, -1, -1);
    }
  }
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &item.rcItem);
}

void AlarmWindow::PaintHeader(HDC dc) {
  HGDIOBJ oldFont = SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  const char* titles[kColumnCount] = {texts::kAlarmColumnKind,  texts::kAlarmColumnMeaning,
                                      texts::kAlarmColumnCame,  texts::kAlarmColumnWent,
                                      texts::kAlarmColumnState, texts::kAlarmColumnAcknowledged};
  for (int i = 0; i < kColumnCount; ++i) {
    const std::wstring title = WideFromCp1251(titles[i]);
    // The list's rows start inside its sunken border; the 2 added to the column's edge moves the
    // title in as well.
    TextOutW(dc, Px(kColumns[i] + 2), Px(3), title.c_str(), static_cast<int>(title.size()));
  }
  SelectObject(dc, oldFont);
}

// Handles Enter while the list has the focus: alone it acknowledges the selected alarm, with Ctrl
// all of them. Other messages go on to the list.
LRESULT CALLBACK AlarmWindow::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR /*id*/, DWORD_PTR data) {
  auto* self = reinterpret_cast<AlarmWindow*>(data);
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    if (ControlHeld()) {
      self->AcknowledgeAll();
    } else {
      self->AcknowledgeSelected();
    }
    return 0;
  }
  // Enter comes as a carriage return and Ctrl+Enter as a line feed; both were dealt with at
  // WM_KEYDOWN.
  if (message == WM_CHAR && (wParam == L'\r' || wParam == L'\n')) return 0;  // no beep
  return DefSubclassProc(list, message, wParam, lParam);
}

// Messages before WM_NCCREATE and after WM_DESTROY find window_ different from `window` and get
// the default handling, so HandleMessage can rely on window_.
LRESULT AlarmWindow::WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) window_ = window;
  if (window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  return HandleMessage(message, wParam, lParam);
}

LRESULT AlarmWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // The first WM_SIZE can come during creation, before there are children to place.
      if (list_ != nullptr) Layout();
      return 0;
    case WM_TIMER:
      Refresh(false);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && onFront_) onFront_();
      return DefWindowProcW(window_, message, wParam, lParam);
    case WM_SETFOCUS:
      // Passes the focus on to the list, where ListProc listens for Enter.
      if (list_ != nullptr) SetFocus(list_);
      return 0;
    case WM_COMMAND: {
      const HWND from = reinterpret_cast<HWND>(lParam);
      // The list sends its notifications here too; their codes differ from BN_CLICKED, so they end
      // here. The children have no ids and are told apart by handle.
      if (HIWORD(wParam) != BN_CLICKED) return 0;
      if (from == acknowledgeButton_) AcknowledgeSelected();
      if (from == acknowledgeAllButton_) AcknowledgeAll();
      if (from == opensItselfBox_) {
        opensItself_ = SendMessageW(opensItselfBox_, BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (onOpensItself_) onOpensItself_(opensItself_);
      }
      // After a button the keyboard returns to the list, so Enter can go on acknowledging; the box
      // keeps the focus.
      if (from != opensItselfBox_ && list_ != nullptr) SetFocus(list_);
      return 0;
    }
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (boldFont_ == nullptr) {  // before the fonts: UseDpi sets the height
        measure->itemHeight = static_cast<UINT>(Px(20));
        return TRUE;
      }
      // The same sum as headerHeight_ in UseDpi; the two must stay equal or the row height would
      // depend on which ran last.
      measure->itemHeight = static_cast<UINT>(FontHeight(window_, boldFont_) + Px(6));
      return TRUE;
    }
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      // Takes the rectangle Windows proposes for the new DPI. The resize may lay the window out
      // with the old fonts; UseDpi below does it again with the new ones.
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      FitWindowToWorkArea(window_);
      UseDpi(HIWORD(wParam));
      return 0;
    }
    case WM_DRAWITEM:
      // The list is the one owner-drawn child, so the sender is not checked.
      DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint marks the area as painted; without it WM_PAINT would keep coming.
      HDC dc = BeginPaint(window_, &paint);
      PaintHeader(dc);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_DESTROY:
      KillTimer(window_, kRefreshTimerId);
      if (list_ != nullptr) RemoveWindowSubclass(list_, &AlarmWindow::ListProc, 1);
      // Also reached when the operator closes the window; with window_ null, ShowInFront can
      // create a new one.
      window_ = nullptr;
      list_ = nullptr;
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}
