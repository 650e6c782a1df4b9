#include "win32/journal_window_win32.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "screen/texts.h"
#include "win32/shell_names.h"
#include "win32/wide_text.h"
#include "win32/window_front_win32.h"
#include "win32/window_thunk_win32.h"

namespace {

constexpr UINT_PTR kRefreshTimerId = 1;
constexpr UINT kRefreshPeriodMs = 500;
// The columns' left edges in the list, in pixels of the dialog font.
constexpr int kKindColumnX = 130;
constexpr int kTextColumnX = 230;
// The list keeps at most this many lines; the oldest go first.
constexpr int kListLineLimit = 20000;

COLORREF KindColour(JournalKind kind) {
  switch (kind) {
    case JournalKind::Failure: return RGB(210, 0, 0);
    case JournalKind::Command: return RGB(0, 0, 200);
    case JournalKind::Unconfirmed: return RGB(128, 0, 0);
    case JournalKind::Confirmed: return RGB(0, 110, 0);
    case JournalKind::Mains: return RGB(160, 80, 0);
    case JournalKind::ReadBack: return RGB(128, 0, 128);
    default: return RGB(0, 0, 0);
  }
}

// "18.12.2026 19:20:01\tкоманда\tУставки PA: ..." in UTF-16.
std::wstring LineOf(const JournalEvent& event) {
  const CivilTime c = LocalCivilTime(event.time);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d.%02d.%04d %02d:%02d:%02d", c.day, c.month, c.year, c.hour,
                c.minute, c.second);
  const int kind = static_cast<int>(event.kind);
  std::wstring line = WideFromCp1251(stamp);
  line += L'\t';
  line += WideFromCp1251(kind >= 0 && kind < kJournalKindCount ? texts::kJournalKindLabels[kind] : "");
  line += L'\t';
  line += WideFromCp1251(event.text);
  return line;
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
  if (font_ == nullptr) font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  window_ = CreateWindowExW(0, shell_names::kJournalWindowClass,
                            WideFromCp1251(texts::kJournalWindowTitle).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 160, 120, 820, 480, nullptr,
                            nullptr, instance, this);
  if (window_ == nullptr) return;
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_OWNERDRAWFIXED |
                      LBS_HASSTRINGS | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY |
                      LBS_USETABSTOPS;
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", style, 0, 0, 0, 0, window_, nullptr,
                          instance, nullptr);
  SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SendMessageW(list_, LB_SETHORIZONTALEXTENT, 1600, 0);
  SetWindowSubclass(list_, &JournalWindow::ListProc, 1, reinterpret_cast<DWORD_PTR>(this));
  seen_ = 0;
  kinds_.clear();
  TakeNewEvents();
  Layout();
  SetTimer(window_, kRefreshTimerId, kRefreshPeriodMs, nullptr);
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  SetForegroundWindow(window_);
  SetFocus(list_);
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
}

void JournalWindow::Layout() {
  RECT client;
  GetClientRect(window_, &client);
  MoveWindow(list_, 0, headerHeight_, client.right, client.bottom - headerHeight_, TRUE);
  InvalidateRect(window_, nullptr, TRUE);
}

void JournalWindow::TakeNewEvents() {
  if (list_ == nullptr) return;
  std::vector<JournalEvent> events;
  seen_ = journal_.CopySince(seen_, &events);
  if (events.empty()) return;
  const int countBefore = static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0));
  // Follows the new events only while the end of the list is in view.
  RECT client;
  GetClientRect(list_, &client);
  const int itemHeight = static_cast<int>(SendMessageW(list_, LB_GETITEMHEIGHT, 0, 0));
  const int perPage = itemHeight > 0 ? client.bottom / itemHeight : 1;
  const int top = static_cast<int>(SendMessageW(list_, LB_GETTOPINDEX, 0, 0));
  const bool atEnd = top + perPage >= countBefore;
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  for (const JournalEvent& event : events) {
    SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LineOf(event).c_str()));
    kinds_.push_back(event.kind);
  }
  int count = static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0));
  while (count > kListLineLimit) {
    SendMessageW(list_, LB_DELETESTRING, 0, 0);
    kinds_.erase(kinds_.begin());
    --count;
  }
  if (atEnd) SendMessageW(list_, LB_SETTOPINDEX, static_cast<WPARAM>(count > perPage ? count - perPage : 0), 0);
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
}

void JournalWindow::DrawItem(const DRAWITEMSTRUCT& item) {
  if (item.itemID == static_cast<UINT>(-1)) return;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  HDC dc = item.hDC;
  FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const int index = static_cast<int>(item.itemID);
  const JournalKind kind =
      index < static_cast<int>(kinds_.size()) ? kinds_[static_cast<std::size_t>(index)] : JournalKind::Link;
  SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : KindColour(kind));
  SetBkMode(dc, TRANSPARENT);
  const int length = static_cast<int>(SendMessageW(list_, LB_GETTEXTLEN, item.itemID, 0));
  if (length <= 0) return;
  std::wstring line(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(list_, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(&line[0]));
  line.resize(static_cast<std::size_t>(length));
  const int columns[3] = {4, kKindColumnX, kTextColumnX};
  std::size_t start = 0;
  for (int column = 0; column < 3; ++column) {
    const std::size_t tab = column < 2 ? line.find(L'\t', start) : std::wstring::npos;
    const std::wstring part = line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start);
    RECT cell = item.rcItem;
    cell.left += columns[column];
    if (column < 2) cell.right = item.rcItem.left + columns[column + 1] - 4;
    DrawTextW(dc, part.c_str(), static_cast<int>(part.size()), &cell,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (tab == std::wstring::npos) break;
    start = tab + 1;
  }
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &item.rcItem);
}

void JournalWindow::PaintHeader(HDC dc) {
  HGDIOBJ oldFont = SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  const char* titles[3] = {texts::kJournalColumnTime, texts::kJournalColumnKind,
                           texts::kJournalColumnText};
  const int columns[3] = {6, kKindColumnX + 2, kTextColumnX + 2};
  for (int i = 0; i < 3; ++i) {
    const std::wstring title = WideFromCp1251(titles[i]);
    TextOutW(dc, columns[i], 3, title.c_str(), static_cast<int>(title.size()));
  }
  SelectObject(dc, oldFont);
}

// The selected lines, tab-separated as shown, one a line, to the clipboard.
void JournalWindow::CopySelection() {
  const int selected = static_cast<int>(SendMessageW(list_, LB_GETSELCOUNT, 0, 0));
  if (selected <= 0) return;
  std::vector<int> indices(static_cast<std::size_t>(selected));
  SendMessageW(list_, LB_GETSELITEMS, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(indices.data()));
  std::wstring text;
  for (int index : indices) {
    const int length = static_cast<int>(SendMessageW(list_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
    if (length <= 0) continue;
    std::wstring line(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&line[0]));
    line.resize(static_cast<std::size_t>(length));
    text += line;
    text += L"\r\n";
  }
  if (!OpenClipboard(window_)) return;
  EmptyClipboard();
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory != nullptr) {
    void* target = GlobalLock(memory);
    if (target != nullptr) {
      std::memcpy(target, text.c_str(), bytes);
      GlobalUnlock(memory);
      if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

LRESULT CALLBACK JournalWindow::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR /*id*/, DWORD_PTR data) {
  auto* self = reinterpret_cast<JournalWindow*>(data);
  if (message == WM_KEYDOWN && wParam == 'C' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
    self->CopySelection();
    return 0;
  }
  if (message == WM_KEYDOWN && wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
    SendMessageW(list, LB_SETSEL, TRUE, -1);
    return 0;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

LRESULT JournalWindow::WindowMessage(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
  if (message == WM_NCCREATE) window_ = window;
  if (window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  return HandleMessage(message, wParam, lParam);
}

LRESULT JournalWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (list_ != nullptr) Layout();
      return 0;
    case WM_TIMER:
      TakeNewEvents();
      return 0;
    case WM_SETFOCUS:
      if (list_ != nullptr) SetFocus(list_);
      return 0;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      HDC dc = GetDC(window_);
      HGDIOBJ old = SelectObject(dc, font_);
      TEXTMETRICW metrics;
      GetTextMetricsW(dc, &metrics);
      SelectObject(dc, old);
      ReleaseDC(window_, dc);
      measure->itemHeight = static_cast<UINT>(metrics.tmHeight + 2);
      headerHeight_ = metrics.tmHeight + 6;
      return TRUE;
    }
    case WM_DRAWITEM:
      DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      PaintHeader(dc);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_DESTROY:
      KillTimer(window_, kRefreshTimerId);
      if (list_ != nullptr) RemoveWindowSubclass(list_, &JournalWindow::ListProc, 1);
      window_ = nullptr;
      list_ = nullptr;
      return 0;
    case WM_ERASEBKGND:
      return DefWindowProcW(window_, message, wParam, lParam);
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}
