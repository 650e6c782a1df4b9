// The help window: a top-level window of the program's own with the
// contents (a list) on the left and the page beside it (a RichEdit control).
// F1 in the main window (WM_HELP) opens it at the contents, or brings the
// open one to the front. The help text is the RCDATA resource "ORB_HELP",
// parsed by help/help_document.h.
#pragma once
#include <windows.h>

#include <vector>

#include "help/help_document.h"

class HelpWindow {
 public:
  explicit HelpWindow(HINSTANCE instance) : instance_(instance) {}
  HelpWindow(const HelpWindow&) = delete;
  HelpWindow& operator=(const HelpWindow&) = delete;
  ~HelpWindow() { Close(); }

  // Opens the window at the contents beside `owner`, or brings the open one
  // to the front, restored if it was minimised.
  void Open(HWND owner);
  // The same, at the page `pageId` of the help's source ("journal"); at the
  // contents when there is no such page.
  void OpenAt(HWND owner, const char* pageId);
  // Destroys the window if it is open (the end of the program).
  void Close();
  // At the program's end: the window, inert, and its font are left to the
  // end of the process, which takes them at once (see TrendWindow).
  void LeaveToProcessEnd();

 private:
  struct Jump {
    LONG first;  // character positions in the text control
    LONG last;
    int page;
  };

  template <class>
  friend LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // OwnedWindowProc hands every message of the window here.
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  bool LoadDocument();
  bool RegisterWindowClass();
  void CreateChildren();
  void Layout();
  void ShowPage(int page);
  void AppendBlock(const help::Block& block);
  void AppendRun(const wchar_t* text, int kind, int target);
  void OnLink(LPARAM lParam);
  // The display's resolution (help_window_dpi_win32.cpp): the window's size
  // at creation, and WM_DPICHANGED; Px scales a size of 96 DPI.
  void SizeForWindowDpi();
  void OnDpiChanged(int dpi, const RECT& suggested);
  HFONT CreateListFont() const;
  int Px(int size) const;

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HWND contents_ = nullptr;  // LISTBOX
  HWND text_ = nullptr;      // RichEdit, or a plain EDIT where no RichEdit loads
  bool richEdit_ = false;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  bool loaded_ = false;
  help::Document document_;
  std::vector<Jump> jumps_;  // of the page shown
};
