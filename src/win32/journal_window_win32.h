// The event journal's window, "Журнал событий": a top-level window of the
// program with the events as a list (time, kind, text), newest at the
// bottom, a colour per kind. It follows new events while the list shows its
// end, and stays where the operator scrolled to otherwise. Ctrl+C copies the
// selected lines as text. F3 (in any window of the program) and the main
// window's system menu open it; a second F3 brings it to the front.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "journal/event_journal.h"

class JournalWindow {
 public:
  explicit JournalWindow(Journal& journal) : journal_(journal) {}
  JournalWindow(const JournalWindow&) = delete;
  JournalWindow& operator=(const JournalWindow&) = delete;
  ~JournalWindow() { Destroy(); }

  void ShowInFront(HINSTANCE instance);
  void Destroy();
  // At the program's close: the window stays for the process end to take
  // (destroying a visible window costs seconds under Wine), inert from now.
  void LeaveToProcessEnd();

 private:
  template <class>
  friend LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // OwnedWindowProc hands every message of the window here.
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR data);
  bool RegisterClassOnce(HINSTANCE instance);
  void Layout();
  // Takes the journal's new events into the list.
  void TakeNewEvents();
  void DrawItem(const DRAWITEMSTRUCT& item);
  void PaintHeader(HDC dc);
  void CopySelection();

  Journal& journal_;
  HWND window_ = nullptr;
  HWND list_ = nullptr;  // LISTBOX, owner-drawn, with the lines as its strings
  HFONT font_ = nullptr;
  int headerHeight_ = 20;
  std::uint64_t seen_ = 0;
  std::vector<JournalKind> kinds_;  // of the list's lines, by index
};
