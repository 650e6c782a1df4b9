#include "win32/trend_window_win32.h"

#include "screen/texts.h"
#include "win32/shell_names.h"

namespace {

constexpr UINT_PTR kRefreshTimerId = 1;
constexpr UINT kRefreshPeriodMs = 1000;
// A repaint without new samples only moves the time axis.
constexpr DWORD kIdleRepaintMs = 10000;
const char* const kSpanTexts[3] = {texts::kSpan10Minutes, texts::kSpan1Hour, texts::kSpan8Hours};
constexpr int kButtonWidth = 64;

}  // namespace

TrendWindow::TrendWindow(TrendStore& store, WallClock& clock)
    : store_(store), clock_(clock), snapshot_(store.Capacity()) {}

TrendWindow::~TrendWindow() {
  Destroy();
  if (font_ != nullptr) DeleteObject(font_);
}

bool TrendWindow::RegisterClassOnce(HINSTANCE instance) {
  WNDCLASSA existing;
  if (GetClassInfoA(instance, shell_names::kTrendWindowClass, &existing)) return true;
  WNDCLASSA windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &TrendWindow::WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, shell_names::kIconResource);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_CROSS);
  windowClass.hbrBackground = nullptr;  // the paint covers everything
  windowClass.lpszClassName = shell_names::kTrendWindowClass;
  return RegisterClassA(&windowClass) != 0;
}

void TrendWindow::ShowInFront(HINSTANCE instance) {
  if (window_ != nullptr && IsWindow(window_)) {
    if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    BringWindowToTop(window_);
    return;
  }
  if (!RegisterClassOnce(instance)) return;
  if (font_ == nullptr) font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  window_ = CreateWindowExA(0, shell_names::kTrendWindowClass, texts::kTrendWindowTitle,
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 120, 90, 880, 620, nullptr,
                            nullptr, instance, this);
  if (window_ == nullptr) return;
  CreateButtons(instance);
  SetSpanIndex(spanIndex_);
  SetTimer(window_, kRefreshTimerId, kRefreshPeriodMs, nullptr);
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  SetForegroundWindow(window_);
}

void TrendWindow::Destroy() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
}

void TrendWindow::LeaveToProcessEnd() {
  if (window_ != nullptr && IsWindow(window_)) {
    KillTimer(window_, kRefreshTimerId);
    // Its messages, if any still came, go to the default procedure.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  }
  window_ = nullptr;
}

void TrendWindow::CreateButtons(HINSTANCE instance) {
  for (int i = 0; i < 3; ++i) {
    spanButtons_[i] = CreateWindowExA(0, "BUTTON", kSpanTexts[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                      8 + i * (kButtonWidth + 4), 5, kButtonWidth, 24, window_,
                                      nullptr, instance, nullptr);
    SendMessageA(spanButtons_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
}

void TrendWindow::SetSpanIndex(int index) {
  if (index < 0 || index > 2) return;
  spanIndex_ = index;
  for (int i = 0; i < 3; ++i) {
    if (spanButtons_[i] != nullptr) SendMessageA(spanButtons_[i], BM_SETSTATE, i == index, 0);
  }
  if (window_ != nullptr) InvalidateRect(window_, nullptr, FALSE);
}

LRESULT CALLBACK TrendWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* self = reinterpret_cast<TrendWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->window_ = nullptr;
    self->spanButtons_[0] = self->spanButtons_[1] = self->spanButtons_[2] = nullptr;
    self->mouseX_ = -1;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (self->window_ == nullptr) self->window_ = window;
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT TrendWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_TIMER:
      OnTimer();
      return 0;
    case WM_COMMAND:
      for (int i = 0; i < 3; ++i) {
        if (reinterpret_cast<HWND>(lParam) == spanButtons_[i]) SetSpanIndex(i);
      }
      SetFocus(window_);  // the keys stay with the window
      return 0;
    case WM_KEYDOWN:
      if (wParam >= '1' && wParam <= '3') SetSpanIndex(static_cast<int>(wParam - '1'));
      if (wParam >= VK_NUMPAD1 && wParam <= VK_NUMPAD3) SetSpanIndex(static_cast<int>(wParam - VK_NUMPAD1));
      return 0;
    case WM_MOUSEMOVE: {
      const int x = static_cast<short>(LOWORD(lParam));
      const int y = static_cast<short>(HIWORD(lParam));
      const RECT& top = plotArea_[0];
      const RECT& bottom = plotArea_[2];
      const int over = (x >= top.left && x < top.right && y >= top.top && y < bottom.bottom) ? x : -1;
      if (over != mouseX_) {
        mouseX_ = over;
        InvalidateRect(window_, nullptr, FALSE);
      }
      TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window_, 0};
      TrackMouseEvent(&track);
      return 0;
    }
    case WM_MOUSELEAVE:
      if (mouseX_ >= 0) {
        mouseX_ = -1;
        InvalidateRect(window_, nullptr, FALSE);
      }
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize.x = 480;
      limits->ptMinTrackSize.y = 360;
      return 0;
    }
    case WM_DESTROY:
      KillTimer(window_, kRefreshTimerId);
      return 0;
    default:
      return DefWindowProcA(window_, message, wParam, lParam);
  }
}

void TrendWindow::OnTimer() {
  const bool fresh = store_.Version() != paintedVersion_;
  if (fresh || GetTickCount() - paintedTick_ >= kIdleRepaintMs) InvalidateRect(window_, nullptr, FALSE);
}

void TrendWindow::Paint() {
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(window_, &paint);
  RECT client;
  GetClientRect(window_, &client);
  const int width = client.right;
  const int height = client.bottom;
  if (width > 0 && height > 0) {
    // Drawn off screen, then copied: no flicker while the line moves.
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    Draw(memory, width, height);
    BitBlt(screen, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
  EndPaint(window_, &paint);
}

