// The trend window: a second top-level window of the program, resizable,
// with three plots over a shared time axis (pressures; flow; temperature
// with Svrl), spans of 10 minutes, 1 hour and 8 hours, the values under the
// mouse, and marks of mode changes, failures and valve switches. It draws
// from its own copy of the sample rings, taken under their short lock.
// Window and messages here and in trend_window_win32.cpp; the drawing in
// trend_drawing_win32.cpp.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/clock.h"
#include "records/trend_columns.h"
#include "records/trend_store.h"
#include "records/wall_time.h"

class TrendWindow {
 public:
  // The spans of the time axis: 10 minutes, 1 hour, 8 hours.
  static constexpr std::int64_t kSpanMs[3] = {10 * 60000, 60 * 60000, 8 * 3600000};

  TrendWindow(TrendStore& store, Clock& clock);
  TrendWindow(const TrendWindow&) = delete;
  TrendWindow& operator=(const TrendWindow&) = delete;
  ~TrendWindow();

  // Opens the window, or brings it to the front when it is open.
  void ShowInFront(HINSTANCE instance);
  void Destroy();
  // At the program's end: the window, inert, is left to the end of the
  // process, which takes it at once. (Under Wine with no window manager,
  // DestroyWindow of a visible top-level window waits 2 s for a window
  // state that never comes.)
  void LeaveToProcessEnd();
  HWND Handle() const { return window_; }

  // Draws the whole window into `dc` of the client size (the paint, and the
  // benchmark that times it).
  void Draw(HDC dc, int width, int height);
  void SetSpanIndex(int index);

  // The folder the open dialog starts in (UTF-8).
  void SetRecordFolder(const std::string& folder) { recordFolder_ = folder; }
  // Opens the window (if it is not open) with the session record at `path`
  // (UTF-8) instead of the live samples. A file that is no record is
  // refused with a message and changes nothing; a cut or damaged record
  // shows its rows up to where it stopped, and says where. False when refused.
  bool ShowRecord(HINSTANCE instance, const std::string& path);
  // Back to the live samples (the button "Сейчас").
  void ShowLive();
  bool ShowsRecord() const { return record_ != nullptr; }

 private:
  template <class>
  friend LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // OwnedWindowProc hands every message of the window here.
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool RegisterClassOnce(HINSTANCE instance);
  void CreateButtons(HINSTANCE instance);
  void Paint();
  void OnTimer();
  // The display's resolution (trend_window_dpi_win32.cpp): the window's
  // size, font and buttons at creation and on WM_DPICHANGED; Px scales a
  // size of 96 DPI (margins, offsets, pens of the drawing).
  void ScaleToWindowDpi();
  void OnDpiChanged(int dpi, const RECT& suggested);
  void UseFontForDpi();
  // Takes the boxes of the child windows as created (at 96 DPI), then places
  // them at the window's resolution; PlaceChildren again after a change.
  void PlaceButtons();
  void PlaceChildren();
  int Px(int size) const;
  void ChooseRecord();
  void UpdateTitle();
  // The scroll bar of a record longer than the span: shown, range, position.
  void UpdateScrollBar();
  void OnScroll(WPARAM wParam);
  void Zoom(bool in);
  int DrawingHeight(int clientHeight) const;
  // The span shown and the end of the view.
  std::int64_t SpanMs() const;

  void DrawPlot(HDC dc, const RECT& area, const TrendView& view, const TrendValue* values,
                int valueCount, bool rightAxis, const char* unit);
  void DrawSeries(HDC dc, const RECT& area, const TrendColumn* columns, int width, double low,
                  double high, COLORREF colour);
  void DrawTimeAxis(HDC dc, const RECT& strip, const TrendView& view, std::int32_t offset);
  void DrawReadout(HDC dc, const TrendView& view, std::int32_t offset);

  TrendStore& store_;
  Clock& clock_;
  // What is drawn: the live store, or the record shown.
  TrendStore* source_ = &store_;
  std::unique_ptr<TrendStore> record_;
  std::string recordName_;  // UTF-8, of the record shown
  std::string recordFolder_;
  std::int64_t recordFirstMs_ = 0;
  std::int64_t recordLastMs_ = 0;
  std::int32_t recordOffset_ = 0;
  std::int64_t viewEndMs_ = 0;  // a record's view; the live view ends now
  std::int64_t zoomSpanMs_ = 0;  // Ctrl and the wheel; 0: the span of the buttons
  HWND window_ = nullptr;
  HWND spanButtons_[3] = {};
  HWND openButton_ = nullptr;
  HWND liveButton_ = nullptr;
  HWND scrollBar_ = nullptr;
  // The read-out's text, for reading from outside (never shown).
  HWND readoutText_ = nullptr;
  int spanIndex_ = 0;
  int mouseX_ = -1;  // client x of the mouse over a plot, -1 when away
  std::uint64_t paintedVersion_ = 0;
  DWORD paintedTick_ = 0;
  // Allocated once; the columns grow only when the window gets wider.
  TrendSnapshot snapshot_;
  std::vector<TrendColumn> columns_[kTrendValueCount];
  std::vector<std::uint8_t> markers_;
  std::vector<POINT> points_;
  std::vector<DWORD> runs_;
  RECT plotArea_[3] = {};  // inner rectangles of the plots, client coordinates
  HFONT font_ = nullptr;
  int dpi_ = 96;
  struct ChildBox {
    HWND window;
    RECT atLayoutDpi;
  };
  ChildBox childBoxes_[8] = {};
  int childBoxCount_ = 0;
};
