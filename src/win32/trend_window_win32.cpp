/*
 * Opens the trend window, lays out its toolbar and passes its messages on to the view, the drawing
 * and the record loading. ShowInFront creates and scales the window, adds the buttons and starts
 * the refresh timer; after that, messages come in through WindowMessage to HandleMessage, which
 * offers them to HandleInput first. A timer tick takes new live samples and invalidates the
 * window, and Paint then draws it off screen. window_ is the shared sign that a window exists:
 * WM_NCDESTROY clears it with the child handles, so the same object can open a window again.
 */
#include "win32/trend_window_win32.h"

#include <algorithm>
#include <cstdio>

#include "screen/texts.h"
#include "win32/shell_names.h"
#include "win32/wide_text.h"
#include "win32/window_front_win32.h"
#include "win32/window_thunk_win32.h"

namespace {

constexpr UINT kRefreshPeriodMs = 1000;
// A repaint without new samples only moves the time axis.
constexpr DWORD kIdleRepaintMs = 10000;
// In the order of kSpanMs and spanButtons_: one index, 0 to 2, serves all three.
const char* const kSpanTexts[3] = {texts::kSpan10Minutes, texts::kSpan1Hour, texts::kSpan8Hours};
constexpr int kButtonWidth = 64;
constexpr int kButtonGap = 4;

}  // namespace

// The toolbar right of the span buttons; a new button is a row here.
const TrendWindow::ToolButton TrendWindow::kToolButtons[] = {
    {texts::kOpenRecordButton, 112, &TrendWindow::ChooseRecord},
    {texts::kLiveTrendsButton, kButtonWidth, &TrendWindow::ShowLive},
    {texts::kSaveForSpreadsheetButton, 160, &TrendWindow::SaveForSpreadsheet},
};
const int TrendWindow::kToolButtonCount = sizeof kToolButtons / sizeof kToolButtons[0];

TrendWindow::TrendWindow(TrendStore& store, Clock& clock)
    : store_(store), clock_(clock), snapshot_(store.Capacity()) {}

// The window goes before the font, because its buttons use the font until they are destroyed.
TrendWindow::~TrendWindow() {
  Destroy();
  if (font_ != nullptr) DeleteObject(font_);
}

// RegisterClassW fails for a name already registered, so a class found counts as success and the
// window can be opened again. The redraw styles repaint the whole client area on a change of size,
// not just the strip uncovered.
bool TrendWindow::RegisterClassOnce(HINSTANCE instance) {
  const std::wstring className = WideFromCp1251(shell_names::kTrendWindowClass);
  const std::wstring iconName = WideFromCp1251(shell_names::kIconResource);
  WNDCLASSW existing;
  if (GetClassInfoW(instance, className.c_str(), &existing)) return true;
  WNDCLASSW windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &OwnedWindowProc<TrendWindow>;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, iconName.c_str());
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_CROSS));
  windowClass.hbrBackground = nullptr;  // the paint covers everything
  windowClass.lpszClassName = className.c_str();
  return RegisterClassW(&windowClass) != 0;
}

void TrendWindow::ShowInFront(HINSTANCE instance) {
  if (BringExistingWindowToFront(window_)) return;
  if (!RegisterClassOnce(instance)) return;
  // Only a start value: ScaleToWindowDpi puts the font for the window's resolution in its place
  // before any button is made.
  if (font_ == nullptr) font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // The position and size are for 96 DPI. `this` travels to WM_NCCREATE, so WindowMessage already
  // runs before this call returns.
  window_ = CreateWindowExW(0, WideFromCp1251(shell_names::kTrendWindowClass).c_str(),
                            WideFromCp1251(texts::kTrendWindowTitle).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 120, 90, 880, 620, nullptr,
                            nullptr, instance, this);
  if (window_ == nullptr) return;
  // The order matters: CreateButtons needs the font chosen here, and PlaceButtons takes the
  // children's boxes as 96 DPI measures, so it has to follow their creation directly. At 144 DPI a
  // button from 8 to 72 then lies from 12 to 108.
  ScaleToWindowDpi();
  AddReportMenuItem(window_);
  CreateButtons(instance);
  PlaceButtons();
  RefreshLive();
  MarkSpanButtons();
  UpdateScrollBar();
  UpdateTitle();
  SetTimer(window_, kRefreshTimerId, kRefreshPeriodMs, nullptr);
  if (loading_ != nullptr) SetTimer(window_, kProgressTimerId, kProgressPeriodMs, nullptr);
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  SetForegroundWindow(window_);
}

void TrendWindow::Destroy() {
  // DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, so the timers are stopped
  // and the child handles cleared by then.
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
}

void TrendWindow::LeaveToProcessEnd() {
  if (window_ != nullptr && IsWindow(window_)) {
    // The timers are stopped by hand, since once untied the object sees no WM_DESTROY that would
    // do it.
    KillTimer(window_, kRefreshTimerId);
    KillTimer(window_, kProgressTimerId);
    // Its messages, if any still came, go to the default procedure.
    UntieWindow(window_);
  }
  window_ = nullptr;
}

void TrendWindow::CreateButtons(HINSTANCE instance) {
  for (int i = 0; i < 3; ++i) {
    spanButtons_[i] =
        CreateWindowExW(0, L"BUTTON", WideFromCp1251(kSpanTexts[i]).c_str(),
                        WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 8 + i * (kButtonWidth + kButtonGap),
                        5, kButtonWidth, 24, window_, nullptr, instance, nullptr);
    SendMessageW(spanButtons_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  // Each button keeps the index of its row in kToolButtons: OnCommand finds the action by it, and
  // index 1 below has to remain the live button.
  toolButtons_.clear();
  // The span buttons start at 8, 76 and 144, so the toolbar begins at 8 + 3 * 68 + 12 = 224 and
  // its next buttons at 340 and 408.
  int x = 8 + 3 * (kButtonWidth + kButtonGap) + 12;
  for (int i = 0; i < kToolButtonCount; ++i) {
    const ToolButton& tool = kToolButtons[i];
    HWND button = CreateWindowExW(0, L"BUTTON", WideFromCp1251(tool.text).c_str(),
                                  WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 5, tool.width, 24,
                                  window_, nullptr, instance, nullptr);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    toolButtons_.push_back(button);
    x += tool.width + kButtonGap;
  }
  scrollBar_ = CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | SBS_HORZ, 0, 0, 0, 0, window_,
                               nullptr, instance, nullptr);
  readoutText_ =
      CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 0, 0, window_, nullptr, instance, nullptr);
  // "Сейчас" only while a record is shown or the live view is scrolled back.
  EnableWindow(toolButtons_[1], record_ != nullptr || !viewport_.AtEnd());
}

void TrendWindow::OnCommand(HWND from) {
  for (int i = 0; i < 3; ++i) {
    if (from == spanButtons_[i]) SetSpanIndex(i);
  }
  // The size is read again on each turn, so the loop ends if an action closed the window and
  // WM_NCDESTROY emptied the list.
  for (std::size_t i = 0; i < toolButtons_.size(); ++i) {
    if (from == toolButtons_[i]) (this->*kToolButtons[i].action)();
  }
  if (window_ != nullptr) SetFocus(window_);  // the keys stay with the window
}

void TrendWindow::UpdateTitle() {
  if (window_ == nullptr) return;
  std::wstring title;
  // A reading under way comes before the record shown, so the title names the file being read
  // while the old record is still there.
  if (loading_ != nullptr) {
    title = WideFromCp1251(texts::kTrendRecordTitlePrefix) + WideFromUtf8(loadingName_) +
            WideFromCp1251(texts::kRecordLoadingTitleSuffix);
  } else if (record_ != nullptr) {
    title = WideFromCp1251(texts::kTrendRecordTitlePrefix) + WideFromUtf8(recordName_);
  } else {
    title = WideFromCp1251(texts::kTrendWindowTitle);
  }
  SetWindowTextW(window_, title.c_str());
}

// Works without a window too: the span is kept in the viewport and marked when ShowInFront runs.
// Any index but 0 to 2 is ignored.
void TrendWindow::SetSpanIndex(int index) {
  if (index < 0 || index > 2) return;
  spanIndex_ = index;
  viewport_.SetSpan(kSpanMs[index]);
  MarkSpanButtons();
  if (window_ != nullptr) UpdateScrollBar();
}

LRESULT TrendWindow::WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The children still exist at WM_DESTROY but are gone by now, so their handles are dropped here.
  // The default procedure gets `window`, as window_ is already cleared.
  if (message == WM_NCDESTROY) {
    window_ = nullptr;
    spanButtons_[0] = spanButtons_[1] = spanButtons_[2] = nullptr;
    toolButtons_.clear();
    AbandonLoading();
    scrollBar_ = readoutText_ = nullptr;
    mouseX_ = -1;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // During creation messages arrive before CreateWindowExW has returned the handle, and the
  // handlers use window_.
  if (window_ == nullptr) window_ = window;
  return HandleMessage(message, wParam, lParam);
}

LRESULT TrendWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (HandleInput(message, wParam, lParam)) return 0;
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_TIMER:
      // A progress tick only repaints; the samples are left to the refresh timer.
      if (wParam == kProgressTimerId) {
        InvalidateRect(window_, nullptr, FALSE);
      } else {
        OnTimer();
      }
      return 0;
    case WM_COMMAND:
      OnCommand(reinterpret_cast<HWND>(lParam));
      return 0;
    case kRecordLoadedMessage:
      OnRecordLoaded(static_cast<unsigned>(wParam), reinterpret_cast<RecordLoadJob*>(lParam));
      return 0;
    case WM_SIZE:
      UpdateScrollBar();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize.x = Px(480);
      limits->ptMinTrackSize.y = Px(360);
      return 0;
    }
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY:
      KillTimer(window_, kRefreshTimerId);
      KillTimer(window_, kProgressTimerId);
      return 0;
    case WM_SYSCOMMAND:
      // Commands that are not the report's, such as move and close, must reach the default
      // procedure or they would stop working.
      if (OpenReportOnCommand(reportDialog_, window_, wParam)) return 0;
      return DefWindowProcW(window_, message, wParam, lParam);
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

// The mouse, the wheel, the keys and the scroll bar; false for other messages.
bool TrendWindow::HandleInput(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lParam) == scrollBar_ && scrollBar_ != nullptr) OnScroll(wParam);
      return true;
    case WM_MOUSEWHEEL: {
      // The turn is signed, 120 a notch: 0xFF88 is -120. Only its sign is used, so several notches
      // in one message make one step.
      const int turns = static_cast<short>(HIWORD(wParam));
      if ((LOWORD(wParam) & MK_CONTROL) != 0) {
        // The wheel gives screen coordinates, negative on a monitor left of the primary one, hence
        // the signed casts.
        POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ScreenToClient(window_, &at);
        Zoom(turns > 0, at.x);
      } else {
        // A tenth of the span a step: 60000 ms at 10 minutes, 360000 ms at 1 hour.
        viewport_.ScrollBy((turns > 0 ? -1 : 1) * viewport_.SpanMs() / 10);
        UpdateScrollBar();
      }
      return true;
    }
    case WM_KEYDOWN:
      OnKey(wParam);
      return true;
    case WM_MOUSEMOVE: {
      const int x = static_cast<short>(LOWORD(lParam));
      const int y = static_cast<short>(HIWORD(lParam));
      const RECT& top = plotArea_[0];
      const RECT& bottom = plotArea_[2];
      // The area runs from the top of the first plot to the bottom of the last, gaps included.
      // Only a new x repaints, so moving straight up or down costs nothing.
      const int over =
          (x >= top.left && x < top.right && y >= top.top && y < bottom.bottom) ? x : -1;
      if (over != mouseX_) {
        mouseX_ = over;
        InvalidateRect(window_, nullptr, FALSE);
      }
      // Windows drops the request once WM_MOUSELEAVE is sent, so it is made anew on each move.
      TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window_, 0};
      TrackMouseEvent(&track);
      return true;
    }
    case WM_MOUSELEAVE:
      if (mouseX_ >= 0) {
        mouseX_ = -1;
        InvalidateRect(window_, nullptr, FALSE);
      }
      return true;
    default:
      return false;
  }
}

void TrendWindow::OnTimer() {
  const bool fresh = record_ == nullptr && store_.Version() != paintedVersion_;
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
  // is 512 ms.
  if (fresh || GetTickCount() - paintedTick_ >= kIdleRepaintMs) {
    if (record_ == nullptr) {
      RefreshLive();
      UpdateScrollBar();
    }
    InvalidateRect(window_, nullptr, FALSE);
  }
}

void TrendWindow::Paint() {
  // BeginPaint and EndPaint run even when there is nothing to draw; without them the area stays
  // invalid and WM_PAINT keeps coming.
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(window_, &paint);
  RECT client;
  GetClientRect(window_, &client);
  const int width = client.right;
  const int height = DrawingHeight(client.bottom);
  if (width > 0 && height > 0) {
    // Drawn off screen, then copied: no flicker while the line moves.
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen's context: a new memory context holds a monochrome bitmap, and one
    // compatible with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    Draw(memory, width, height);
    BitBlt(screen, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    // A bitmap still selected into a context cannot be deleted, so the previous one goes back
    // first.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
  EndPaint(window_, &paint);
}
