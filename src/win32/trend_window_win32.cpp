#include "win32/trend_window_win32.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdio>

#include "records/record_reader.h"
#include "screen/texts.h"
#include "win32/shell_names.h"
#include "win32/wide_text.h"
#include "win32/window_front_win32.h"
#include "win32/window_thunk_win32.h"

namespace {

constexpr UINT_PTR kRefreshTimerId = 1;
constexpr UINT kRefreshPeriodMs = 1000;
// A repaint without new samples only moves the time axis.
constexpr DWORD kIdleRepaintMs = 10000;
const char* const kSpanTexts[3] = {texts::kSpan10Minutes, texts::kSpan1Hour, texts::kSpan8Hours};
constexpr int kButtonWidth = 64;
constexpr int kOpenButtonWidth = 112;
constexpr int kScrollBarHeight = 17;
// Ctrl and the wheel zoom between these; a record may be shown whole.
constexpr std::int64_t kShortestSpanMs = 60000;
constexpr std::int64_t kScrollUnitMs = 1000;  // the scroll bar counts seconds

// The file name of a UTF-8 path.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TrendWindow::TrendWindow(TrendStore& store, Clock& clock)
    : store_(store), clock_(clock), snapshot_(store.Capacity()) {}

TrendWindow::~TrendWindow() {
  Destroy();
  if (font_ != nullptr) DeleteObject(font_);
}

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
  if (font_ == nullptr) font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  window_ = CreateWindowExW(0, WideFromCp1251(shell_names::kTrendWindowClass).c_str(),
                            WideFromCp1251(texts::kTrendWindowTitle).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 120, 90, 880, 620, nullptr,
                            nullptr, instance, this);
  if (window_ == nullptr) return;
  ScaleToWindowDpi();
  CreateButtons(instance);
  PlaceButtons();
  SetSpanIndex(spanIndex_);
  UpdateTitle();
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
    UntieWindow(window_);
  }
  window_ = nullptr;
}

void TrendWindow::CreateButtons(HINSTANCE instance) {
  for (int i = 0; i < 3; ++i) {
    spanButtons_[i] = CreateWindowExW(0, L"BUTTON", WideFromCp1251(kSpanTexts[i]).c_str(),
                                      WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                      8 + i * (kButtonWidth + 4), 5, kButtonWidth, 24, window_,
                                      nullptr, instance, nullptr);
    SendMessageW(spanButtons_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  const int x = 8 + 3 * (kButtonWidth + 4) + 12;
  openButton_ = CreateWindowExW(0, L"BUTTON", WideFromCp1251(texts::kOpenRecordButton).c_str(),
                                WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 5, kOpenButtonWidth, 24,
                                window_, nullptr, instance, nullptr);
  liveButton_ = CreateWindowExW(0, L"BUTTON", WideFromCp1251(texts::kLiveTrendsButton).c_str(),
                                WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x + kOpenButtonWidth + 4, 5,
                                kButtonWidth, 24, window_, nullptr, instance, nullptr);
  scrollBar_ = CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | SBS_HORZ, 0, 0, 0, 0, window_,
                               nullptr, instance, nullptr);
  readoutText_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 0, 0, window_, nullptr,
                                 instance, nullptr);
  for (HWND button : {openButton_, liveButton_}) {
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  EnableWindow(liveButton_, record_ != nullptr);
}

std::int64_t TrendWindow::SpanMs() const {
  return zoomSpanMs_ > 0 ? zoomSpanMs_ : kSpanMs[spanIndex_];
}

int TrendWindow::DrawingHeight(int clientHeight) const {
  const bool scrolled = scrollBar_ != nullptr && IsWindowVisible(scrollBar_);
  return scrolled ? clientHeight - kScrollBarHeight : clientHeight;
}

void TrendWindow::UpdateTitle() {
  if (window_ == nullptr) return;
  std::wstring title;
  if (record_ != nullptr) {
    title = WideFromCp1251(texts::kTrendRecordTitlePrefix) + WideFromUtf8(recordName_);
  } else {
    title = WideFromCp1251(texts::kTrendWindowTitle);
  }
  SetWindowTextW(window_, title.c_str());
}

void TrendWindow::UpdateScrollBar() {
  if (scrollBar_ == nullptr) return;
  const std::int64_t span = SpanMs();
  const bool needed = record_ != nullptr && recordLastMs_ - recordFirstMs_ > span;
  if (needed) {
    // Positions: the view's end, in seconds after the record's first sample plus the span.
    const std::int64_t first = recordFirstMs_ + span;
    viewEndMs_ = std::clamp(viewEndMs_, first, recordLastMs_ + kScrollUnitMs);
    SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    info.nMax = static_cast<int>((recordLastMs_ + kScrollUnitMs - first) / kScrollUnitMs);
    info.nPage = static_cast<UINT>(std::max<std::int64_t>(1, span / kScrollUnitMs));  // the span in view
    info.nMax += static_cast<int>(info.nPage) - 1;
    info.nPos = static_cast<int>((viewEndMs_ - first) / kScrollUnitMs);
    SetScrollInfo(scrollBar_, SB_CTL, &info, TRUE);
  }
  if (needed != (IsWindowVisible(scrollBar_) != FALSE)) ShowWindow(scrollBar_, needed ? SW_SHOW : SW_HIDE);
  RECT client;
  GetClientRect(window_, &client);
  MoveWindow(scrollBar_, 0, client.bottom - kScrollBarHeight, client.right, kScrollBarHeight, TRUE);
  InvalidateRect(window_, nullptr, FALSE);
}

void TrendWindow::OnScroll(WPARAM wParam) {
  SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(scrollBar_, SB_CTL, &info);
  int position = info.nPos;
  switch (LOWORD(wParam)) {
    case SB_LINELEFT: position -= std::max(1, static_cast<int>(info.nPage) / 10); break;
    case SB_LINERIGHT: position += std::max(1, static_cast<int>(info.nPage) / 10); break;
    case SB_PAGELEFT: position -= static_cast<int>(info.nPage); break;
    case SB_PAGERIGHT: position += static_cast<int>(info.nPage); break;
    case SB_LEFT: position = info.nMin; break;
    case SB_RIGHT: position = info.nMax; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    default: return;
  }
  viewEndMs_ = recordFirstMs_ + SpanMs() + std::int64_t{position} * kScrollUnitMs;
  UpdateScrollBar();
}

void TrendWindow::Zoom(bool in) {
  const std::int64_t longest =
      record_ != nullptr ? std::max(kSpanMs[2], recordLastMs_ - recordFirstMs_ + 60000) : kSpanMs[2];
  const std::int64_t span = in ? SpanMs() / 2 : SpanMs() * 2;
  zoomSpanMs_ = std::clamp(span, kShortestSpanMs, longest);
  for (int i = 0; i < 3; ++i) {
    if (spanButtons_[i] != nullptr) {
      SendMessageW(spanButtons_[i], BM_SETSTATE, kSpanMs[i] == zoomSpanMs_, 0);
    }
  }
  UpdateScrollBar();
}

bool TrendWindow::ShowRecord(HINSTANCE instance, const std::string& path) {
  // A session split into several files opens whole, from any of them.
  const std::vector<std::string> parts = SessionRecordParts(path);
  RecordReading reading = ReadSessionRecord(parts);
  const std::string name = FileNameOf(path);
  if (RecordWasRefused(reading.status)) {
    const std::wstring text =
        WideFromCp1251(RecordRefusalText(reading.status)) + L"\n" + WideFromUtf8(path);
    MessageBoxW(window_ != nullptr && IsWindow(window_) ? window_ : nullptr, text.c_str(),
                WideFromCp1251(texts::kTrendWindowTitle).c_str(), MB_OK | MB_ICONWARNING);
    return false;
  }
  auto store = std::make_unique<TrendStore>(std::max<std::size_t>(1, reading.rows.size()));
  FillTrendStore(reading.rows, *store);
  record_ = std::move(store);
  source_ = record_.get();
  snapshot_ = TrendSnapshot(record_->Capacity());
  recordName_ = name;
  recordFirstMs_ = reading.rows.empty() ? 0 : reading.rows.front().time.unixMs;
  recordLastMs_ = reading.rows.empty() ? 0 : reading.rows.back().time.unixMs;
  recordOffset_ = reading.rows.empty() ? 0 : reading.rows.back().time.utcOffsetMinutes;
  // The smallest span of the buttons that holds the whole record, the end in view.
  const std::int64_t length = recordLastMs_ - recordFirstMs_;
  zoomSpanMs_ = 0;
  spanIndex_ = length <= kSpanMs[0] ? 0 : length <= kSpanMs[1] ? 1 : 2;
  viewEndMs_ = recordLastMs_ + kScrollUnitMs;
  paintedVersion_ = ~std::uint64_t{0};
  ShowInFront(instance);
  SetSpanIndex(spanIndex_);
  if (length < kSpanMs[0]) {
    // A short record fills the plots rather than a sliver at their end.
    zoomSpanMs_ = std::max(kShortestSpanMs, length + length / 10 + kScrollUnitMs);
    for (HWND button : spanButtons_) {
      if (button != nullptr) SendMessageW(button, BM_SETSTATE, FALSE, 0);
    }
  }
  EnableWindow(liveButton_, TRUE);
  UpdateTitle();
  UpdateScrollBar();
  if (reading.status == RecordReadStatus::Cut || reading.status == RecordReadStatus::Damaged) {
    char text[200];
    std::snprintf(text, sizeof text,
                  reading.status == RecordReadStatus::Cut ? texts::kRecordCutFormat
                                                          : texts::kRecordDamagedFormat,
                  static_cast<unsigned>(reading.stoppedAtLine),
                  static_cast<unsigned>(reading.rows.size()));
    const std::string where = reading.stoppedInPart < parts.size()
                                  ? FileNameOf(parts[reading.stoppedInPart])
                                  : name;
    const std::wstring message = WideFromUtf8(where) + L"\n" + WideFromCp1251(text);
    MessageBoxW(window_, message.c_str(), WideFromCp1251(texts::kTrendWindowTitle).c_str(),
                MB_OK | MB_ICONINFORMATION);
  } else if (reading.rows.empty()) {
    const std::wstring message =
        WideFromUtf8(name) + L": " + WideFromCp1251(texts::kRecordNoRows);
    MessageBoxW(window_, message.c_str(), WideFromCp1251(texts::kTrendWindowTitle).c_str(),
                MB_OK | MB_ICONINFORMATION);
  }
  return true;
}

void TrendWindow::ShowLive() {
  source_ = &store_;
  record_.reset();
  snapshot_ = TrendSnapshot(store_.Capacity());
  recordName_.clear();
  zoomSpanMs_ = 0;
  if (spanIndex_ > 2) spanIndex_ = 2;
  paintedVersion_ = ~std::uint64_t{0};
  if (window_ == nullptr) return;
  EnableWindow(liveButton_, FALSE);
  SetSpanIndex(spanIndex_);
  UpdateTitle();
  UpdateScrollBar();
}

// The standard open dialog in the record folder.
void TrendWindow::ChooseRecord() {
  wchar_t file[MAX_PATH] = {};
  std::wstring filter = WideFromCp1251(texts::kRecordFilterName);
  filter += L'\0';
  filter += L"orb-*.csv";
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
  ShowRecord(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE)),
             Utf8FromWide(file));
}

void TrendWindow::SetSpanIndex(int index) {
  if (index < 0 || index > 2) return;
  spanIndex_ = index;
  zoomSpanMs_ = 0;
  for (int i = 0; i < 3; ++i) {
    if (spanButtons_[i] != nullptr) SendMessageW(spanButtons_[i], BM_SETSTATE, i == index, 0);
  }
  if (window_ != nullptr) UpdateScrollBar();
}

LRESULT TrendWindow::WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) {
    window_ = nullptr;
    spanButtons_[0] = spanButtons_[1] = spanButtons_[2] = nullptr;
    openButton_ = liveButton_ = scrollBar_ = readoutText_ = nullptr;
    mouseX_ = -1;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (window_ == nullptr) window_ = window;
  return HandleMessage(message, wParam, lParam);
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
      if (reinterpret_cast<HWND>(lParam) == openButton_) ChooseRecord();
      if (reinterpret_cast<HWND>(lParam) == liveButton_) ShowLive();
      SetFocus(window_);  // the keys stay with the window
      return 0;
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lParam) == scrollBar_ && scrollBar_ != nullptr) OnScroll(wParam);
      return 0;
    case WM_MOUSEWHEEL: {
      const int turns = static_cast<short>(HIWORD(wParam));
      if ((LOWORD(wParam) & MK_CONTROL) != 0) {
        Zoom(turns > 0);
      } else if (record_ != nullptr && IsWindowVisible(scrollBar_)) {
        viewEndMs_ += (turns > 0 ? -1 : 1) * SpanMs() / 10;
        UpdateScrollBar();
      }
      return 0;
    }
    case WM_SIZE:
      UpdateScrollBar();
      return 0;
    case WM_KEYDOWN:
      if (wParam >= '1' && wParam <= '3') SetSpanIndex(static_cast<int>(wParam - '1'));
      if (wParam >= VK_NUMPAD1 && wParam <= VK_NUMPAD3) SetSpanIndex(static_cast<int>(wParam - VK_NUMPAD1));
      // A record's view: the arrows and pages scroll, Home and End go to its ends.
      if (record_ != nullptr && scrollBar_ != nullptr && IsWindowVisible(scrollBar_)) {
        const WPARAM kScrollOf[][2] = {{VK_LEFT, SB_LINELEFT}, {VK_RIGHT, SB_LINERIGHT},
                                       {VK_PRIOR, SB_PAGELEFT}, {VK_NEXT, SB_PAGERIGHT},
                                       {VK_HOME, SB_LEFT},      {VK_END, SB_RIGHT}};
        for (const auto& key : kScrollOf) {
          if (wParam == key[0]) OnScroll(key[1]);
        }
      }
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
      limits->ptMinTrackSize.x = Px(480);
      limits->ptMinTrackSize.y = Px(360);
      return 0;
    }
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY:
      KillTimer(window_, kRefreshTimerId);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void TrendWindow::OnTimer() {
  const bool fresh = source_->Version() != paintedVersion_;
  if (fresh || GetTickCount() - paintedTick_ >= kIdleRepaintMs) InvalidateRect(window_, nullptr, FALSE);
}

void TrendWindow::Paint() {
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(window_, &paint);
  RECT client;
  GetClientRect(window_, &client);
  const int width = client.right;
  const int height = DrawingHeight(client.bottom);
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

