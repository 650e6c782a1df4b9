// The trend window: a second top-level window of the program, resizable,
// with three plots over a shared time axis (pressures; flow; temperature
// with Svrl), spans of 10 minutes, 1 hour and 8 hours, Ctrl and the wheel
// zooming at the mouse, the values under the mouse, and marks of mode
// changes, failures, valve switches, mains and link breaks. It draws the
// live samples from its own copy of the ring, taken under its short lock, or
// a past session's record, read on a thread of its own.
// Window and messages here and in trend_window_win32.cpp; the view and the
// scroll bar in trend_view_win32.cpp; the drawing in trend_drawing_win32.cpp
// and trend_readout_win32.cpp; records and the spreadsheet copy in
// trend_record_win32.cpp.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/clock.h"
#include "records/trend_columns.h"
#include "records/trend_store.h"
#include "records/trend_viewport.h"
#include "records/wall_time.h"
#include "win32/report_dialog_win32.h"

struct RecordLoadJob;

class TrendWindow {
 public:
  // The spans of the time axis: 10 minutes, 1 hour, 8 hours.
  static constexpr std::int64_t kSpanMs[3] = {10 * 60000, 60 * 60000, 8 * 3600000};
  // Posted by a record's loading thread when it is done (wParam: the
  // reading's serial, lParam: its job).
  static constexpr UINT kRecordLoadedMessage = WM_APP + 40;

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
  // The shift report's dialog, opened from this window's system menu.
  void SetReportDialog(ReportDialog& dialog) { reportDialog_ = &dialog; }
  HWND Handle() const { return window_; }

  // Draws the whole window into `dc` of the client size (the paint, and the
  // benchmark that times it).
  void Draw(HDC dc, int width, int height);
  void SetSpanIndex(int index);

  // The folder the open dialog starts in (UTF-8).
  void SetRecordFolder(const std::string& folder) { recordFolder_ = folder; }
  // Opens the window (if it is not open) and reads the session record at
  // `path` (UTF-8, with the other files of its session) on a thread of its
  // own, the progress shown, the window answering throughout; then shows it
  // instead of the live samples. A file that is no record is refused with a
  // message naming the cause and changes nothing; a cut or damaged record
  // shows its rows up to where it stopped, and says where.
  void ShowRecord(HINSTANCE instance, const std::string& path);
  bool Loading() const { return loading_ != nullptr; }
  // Back to the live samples (the button "Сейчас").
  void ShowLive();
  bool ShowsRecord() const { return record_ != nullptr; }

 private:
  // A button of the toolbar, right of the span buttons, in this order.
  struct ToolButton {
    const char* text;
    int width;  // at 96 DPI
    void (TrendWindow::*action)();
  };
  static const ToolButton kToolButtons[];
  static const int kToolButtonCount;
  // While a record loads, its progress is drawn this often.
  static constexpr UINT_PTR kRefreshTimerId = 1;
  static constexpr UINT_PTR kProgressTimerId = 2;
  static constexpr UINT kProgressPeriodMs = 150;

  template <class>
  friend LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // OwnedWindowProc hands every message of the window here.
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool HandleInput(UINT message, WPARAM wParam, LPARAM lParam);
  bool RegisterClassOnce(HINSTANCE instance);
  void CreateButtons(HINSTANCE instance);
  void OnCommand(HWND from);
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
  void UpdateTitle();

  // The view (trend_view_win32.cpp).
  // The samples shown: the record's, or the copy of the live ring.
  const TrendSnapshot& Shown() const { return record_ != nullptr ? *record_ : snapshot_; }
  // The live copy taken anew when the ring has new samples, and the view's
  // extent brought up to them and to now.
  void RefreshLive();
  void UpdateScrollBar();
  void OnScroll(WPARAM wParam);
  void OnKey(WPARAM key);
  // Ctrl and the wheel at client x `mouseX` (outside the plots: at the right edge).
  void Zoom(bool in, int mouseX);
  void MarkSpanButtons();
  int DrawingHeight(int clientHeight) const;
  std::int32_t ShownOffset() const;

  // Records and the spreadsheet copy (trend_record_win32.cpp).
  void ChooseRecord();
  void OnRecordLoaded(unsigned serial, RecordLoadJob* job);
  // The window is going: a reading still running ends on its own.
  void AbandonLoading();
  void SaveForSpreadsheet();
  void TellOperator(const std::wstring& text, UINT icon);

  // The drawing (trend_drawing_win32.cpp, trend_readout_win32.cpp).
  void BuildColumns(const TrendView& view);
  void DrawPlot(HDC dc, const RECT& area, const TrendValue* values, int valueCount, bool rightAxis,
                const char* unit);
  // The line of value `value` from its columns, run on to the plot's edges
  // where it joins samples outside the view.
  void DrawSeries(HDC dc, const RECT& area, int value, int width, double low, double high,
                  COLORREF colour);
  void DrawLegend(HDC dc, const RECT& area, const TrendValue* values, int valueCount, int leftCount,
                  const char* unit);
  void DrawMarks(HDC dc, const RECT& strip, const TrendView& view);
  void DrawTimeAxis(HDC dc, const RECT& strip, const TrendView& view, std::int32_t offset);
  void DrawReadout(HDC dc, const TrendView& view, std::int32_t offset);
  void DrawProgress(HDC dc);

  TrendStore& store_;
  Clock& clock_;
  std::unique_ptr<TrendSnapshot> record_;  // the record shown, if any
  std::string recordName_;                 // UTF-8, of the record shown
  std::string recordFolder_;
  std::int32_t recordOffset_ = 0;
  TrendViewport viewport_;
  // The record being read, if any (owned by its thread until it posts it),
  // and the serial of the latest reading begun.
  RecordLoadJob* loading_ = nullptr;
  std::string loadingName_;
  unsigned loadSerial_ = 0;
  HWND window_ = nullptr;
  ReportDialog* reportDialog_ = nullptr;
  HWND spanButtons_[3] = {};
  std::vector<HWND> toolButtons_;
  HWND scrollBar_ = nullptr;
  // The read-out's text, for reading from outside (never shown).
  HWND readoutText_ = nullptr;
  int spanIndex_ = 0;
  int mouseX_ = -1;  // client x of the mouse over a plot, -1 when away
  std::uint64_t copiedVersion_ = ~std::uint64_t{0};
  std::uint64_t paintedVersion_ = 0;
  DWORD paintedTick_ = 0;
  // Allocated once; the columns grow only when the window gets wider.
  TrendSnapshot snapshot_;
  std::vector<TrendColumn> columns_[kTrendValueCount];
  TrendEdge edgeBefore_[kTrendValueCount] = {};
  TrendEdge edgeAfter_[kTrendValueCount] = {};
  std::vector<std::uint8_t> markers_;
  // What the columns were built from: a repaint for the mouse alone reuses them.
  struct ColumnsKey {
    const TrendSnapshot* source;
    std::uint64_t version;
    std::int64_t startMs, endMs;
    int width;
    bool operator==(const ColumnsKey& o) const {
      return source == o.source && version == o.version && startMs == o.startMs &&
             endMs == o.endMs && width == o.width;
    }
  };
  ColumnsKey columnsKey_ = {nullptr, 0, 0, 0, 0};
  std::vector<POINT> points_;
  std::vector<DWORD> runs_;
  RECT plotArea_[3] = {};  // inner rectangles of the plots, client coordinates
  HFONT font_ = nullptr;
  int dpi_ = 96;
  struct ChildBox {
    HWND window;
    RECT atLayoutDpi;
  };
  ChildBox childBoxes_[12] = {};
  int childBoxCount_ = 0;
};
