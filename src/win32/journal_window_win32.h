// The event journal's window, "Журнал событий": a top-level window of the
// program with the events as a list (time, kind, text), newest at the
// bottom, a colour per kind. A bar above it filters the list by a group of
// kinds, finds a text (Ctrl+F, then Enter or "Найти далее"), and opens
// another day's file of the record folder ("Сегодня" comes back to the live
// journal). It follows new events while the list shows its end, and stays
// where the operator scrolled to otherwise. Ctrl+C, and the list's menu on a
// right click, copy the selected lines as text. F3 (in any window of the
// program) and the main window's system menu open it; a second F3 brings it
// to the front.
//
// It is laid out for the display's resolution at its creation and on
// WM_DPICHANGED: the dialog font of that resolution, margins scaled, the
// time and kind columns as wide as their widest text, the text column the
// rest (a wider window widens only it); and it stays within its monitor's
// work area.
#pragma once
#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "journal/event_journal.h"
#include "journal/journal_filter.h"
#include "win32/report_dialog_win32.h"

class JournalWindow {
 public:
  explicit JournalWindow(Journal& journal) : journal_(journal) {}
  JournalWindow(const JournalWindow&) = delete;
  JournalWindow& operator=(const JournalWindow&) = delete;
  ~JournalWindow() { Destroy(); }

  void SetRecordFolder(const std::string& folder) { recordFolder_ = folder; }
  // Ctrl+F anywhere in the window: the search field, its text selected.
  void FocusFind();
  void ShowInFront(HINSTANCE instance);
  void Destroy();
  // At the program's close: the window stays for the process end to take
  // (destroying a visible window costs seconds under Wine), inert from now.
  void LeaveToProcessEnd();
  // The shift report's dialog, opened from this window's system menu.
  void SetReportDialog(ReportDialog& dialog) { reportDialog_ = &dialog; }

 private:
  // One event as the window shows it, its columns apart.
  struct Line {
    JournalKind kind;
    std::wstring time;
    std::wstring kindLabel;
    std::wstring text;
  };
  enum Column { kTimeColumn, kKindColumn, kTextColumn, kColumnCount };

  template <class>
  friend LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // OwnedWindowProc hands every message of the window here.
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void HandleCommand(WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR data);
  static LRESULT CALLBACK FindProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR data);
  bool RegisterClassOnce(HINSTANCE instance);
  void CreateChildren(HINSTANCE instance);

  // The lines (journal_window_lines_win32.cpp): the live journal's, or a day's file.
  void TakeNewEvents();
  static Line LineOf(const JournalEvent& event);
  void AddLine(const JournalEvent& event);
  void DropOldestLines();
  bool Shows(const Line& line) const;
  void RebuildList();
  void ShowToday();
  void ChooseDay();

  // Layout and drawing (journal_window_view_win32.cpp).
  int Px(int size) const;
  void UseDpi(int dpi);
  void MeasureLine(const Line& line);
  void MeasureAllLines();
  void PlaceBar();
  void Layout();
  void PlaceTitles();
  void DrawItem(const DRAWITEMSTRUCT& item);
  int TextWidth(const std::wstring& text) const;
  int Pad() const { return Px(6); }
  // The left edge of `column` in the list's items, and the text column's end.
  int ColumnLeft(int column) const;
  int ListExtent() const;

  // Finding and copying (journal_window_find_win32.cpp).
  void FindNext(bool backwards);
  void CopySelection();
  void SelectAll();
  void ShowListMenu(LPARAM lParam);
  void SetNote(const char* text);

  Journal& journal_;
  std::string recordFolder_;
  HWND window_ = nullptr;
  ReportDialog* reportDialog_ = nullptr;
  HWND list_ = nullptr;  // LISTBOX, owner-drawn, with the lines as its strings
  HWND showLabel_ = nullptr;
  HWND filterBox_ = nullptr;  // COMBOBOX of the groups
  HWND findLabel_ = nullptr;
  HWND findEdit_ = nullptr;
  HWND findButton_ = nullptr;
  HWND dayButton_ = nullptr;
  HWND todayButton_ = nullptr;
  HWND note_ = nullptr;             // "Не найдено.", ...
  HWND titles_[kColumnCount] = {};  // the columns' titles, STATIC
  HFONT font_ = nullptr;            // the dialog font at dpi_; deleted when owned
  bool fontOwned_ = false;
  HDC measureDc_ = nullptr;  // with font_, for the widths of the texts
  int dpi_ = 96;
  int itemHeight_ = 16;
  int barHeight_ = 30;
  int titleHeight_ = 20;
  int widest_[kColumnCount] = {};  // the widest text of each column, its title too
  std::uint64_t seen_ = 0;
  bool live_ = true;  // false while a day's file is shown
  JournalFilter filter_ = JournalFilter::All;
  std::deque<Line> lines_;           // of the live journal or the day, oldest first
  std::uint64_t firstLine_ = 0;      // the number of lines_.front()
  std::deque<std::uint64_t> shown_;  // the numbers of the list's lines, in order
};
