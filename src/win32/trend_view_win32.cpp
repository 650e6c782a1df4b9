// The view of the trend window: the viewport over the samples shown, the
// scroll bar, the keys, the wheel and the span buttons. The arithmetic is
// the viewport's (records/trend_viewport); here it meets the window.
#include <algorithm>

#include "win32/trend_window_win32.h"

namespace {

constexpr int kScrollBarHeight = 17;

}  // namespace

std::int32_t TrendWindow::ShownOffset() const {
  return record_ != nullptr ? recordOffset_ : clock_.Now().utcOffsetMinutes;
}

void TrendWindow::RefreshLive() {
  if (record_ != nullptr) return;
  const std::uint64_t version = store_.Version();
  if (version != copiedVersion_) {
    store_.CopyTo(snapshot_);
    copiedVersion_ = version;
  }
  // The live view reaches now, also before the first sample and after the last.
  const std::int64_t now = clock_.Now().unixMs;
  std::int64_t first = now, last = now;
  if (snapshot_.Extent(&first, &last)) {
    first = std::min(first, now);
    last = std::max(last, now);
  }
  viewport_.SetExtent(first, last);
}

int TrendWindow::DrawingHeight(int clientHeight) const {
  const bool scrolled = scrollBar_ != nullptr && IsWindowVisible(scrollBar_);
  return scrolled ? clientHeight - Px(kScrollBarHeight) : clientHeight;
}

void TrendWindow::MarkSpanButtons() {
  for (int i = 0; i < 3; ++i) {
    if (spanButtons_[i] != nullptr) {
      SendMessageW(spanButtons_[i], BM_SETSTATE, kSpanMs[i] == viewport_.SpanMs(), 0);
    }
  }
}

void TrendWindow::UpdateScrollBar() {
  if (scrollBar_ == nullptr || window_ == nullptr) return;
  const ViewScroll scroll = viewport_.Scroll();
  if (scroll.needed) {
    SCROLLINFO info = {sizeof info, SIF_ALL | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
    info.nMax = scroll.maxPosition;
    info.nPage = static_cast<UINT>(scroll.page);
    info.nPos = scroll.position;
    SetScrollInfo(scrollBar_, SB_CTL, &info, TRUE);
  }
  if (scroll.needed != (IsWindowVisible(scrollBar_) != FALSE)) {
    ShowWindow(scrollBar_, scroll.needed ? SW_SHOW : SW_HIDE);
  }
  // "Сейчас": back from a record, or to the newest samples from a live view scrolled back.
  if (toolButtons_.size() > 1)
    EnableWindow(toolButtons_[1], record_ != nullptr || !viewport_.AtEnd());
  RECT client;
  GetClientRect(window_, &client);
  const int height = Px(kScrollBarHeight);
  MoveWindow(scrollBar_, 0, client.bottom - height, client.right, height, TRUE);
  InvalidateRect(window_, nullptr, FALSE);
}

void TrendWindow::OnScroll(WPARAM wParam) {
  SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(scrollBar_, SB_CTL, &info);
  const std::int64_t span = viewport_.SpanMs();
  switch (LOWORD(wParam)) {
    case SB_LINELEFT:
      viewport_.ScrollBy(-span / 10);
      break;
    case SB_LINERIGHT:
      viewport_.ScrollBy(span / 10);
      break;
    case SB_PAGELEFT:
      viewport_.ScrollBy(-span);
      break;
    case SB_PAGERIGHT:
      viewport_.ScrollBy(span);
      break;
    case SB_LEFT:
      viewport_.ToStart();
      break;
    case SB_RIGHT:
      viewport_.ToEnd();
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      viewport_.ScrollTo(info.nTrackPos);
      break;
    default:
      return;
  }
  UpdateScrollBar();
}

void TrendWindow::OnKey(WPARAM key) {
  if (key >= '1' && key <= '3') SetSpanIndex(static_cast<int>(key - '1'));
  if (key >= VK_NUMPAD1 && key <= VK_NUMPAD3) SetSpanIndex(static_cast<int>(key - VK_NUMPAD1));
  // The arrows and pages scroll, Home and End go to the ends.
  const WPARAM kScrollOf[][2] = {{VK_LEFT, SB_LINELEFT},  {VK_RIGHT, SB_LINERIGHT},
                                 {VK_PRIOR, SB_PAGELEFT}, {VK_NEXT, SB_PAGERIGHT},
                                 {VK_HOME, SB_LEFT},      {VK_END, SB_RIGHT}};
  for (const auto& entry : kScrollOf) {
    if (key == entry[0] && scrollBar_ != nullptr) OnScroll(entry[1]);
  }
}

void TrendWindow::Zoom(bool in, int mouseX) {
  const RECT& area = plotArea_[0];
  const int width = area.right - area.left;
  double fraction = 1.0;
  if (width > 0 && mouseX >= area.left && mouseX < area.right) {
    // The middle of the column under the mouse, as the read-out takes it.
    fraction = (mouseX - area.left + 0.5) / width;
  }
  viewport_.ZoomAt(in, fraction);
  MarkSpanButtons();
  UpdateScrollBar();
}
