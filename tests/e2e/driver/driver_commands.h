// The driver's commands: one text line in (words separated by single
// blanks; a trailing text argument runs to the end of the line, UTF-8), one
// JSON line out: {"ok":true,...} or {"ok":false,"error":"..."}.
//
//   find [ms]                  wait for the main window and map its controls; its
//                              frame and client area in screen coordinates, its DPI
//   table                      the control table the mapping uses
//   get N                      text, visibility, enabled state, pushed look of control N
//   dump                       the same for all 142 controls, focus, status bar
//   focus | status             the focused control | the status bar text
//   click N                    BM_CLICK on button N (visible and enabled)
//   mclick N                   real left click at the centre of control N
//   rdblclick N                real right double-click on control N
//   type N TEXT                select the field's text and type TEXT over it
//   paste N TEXT               select the field's text and paste TEXT (clipboard) over it
//   pastehex N HH HH ...       the same with the bytes given in hexadecimal (CF_TEXT
//                              ends at the first 00)
//   select N POS               choose entry POS of drop-down list N
//   wait MS COND               poll until COND holds: text N TEXT | text-not N TEXT
//                              | status TEXT | visible N 0/1 | enabled N 0/1 | pushed N 0/1
//                              | focus N | msgbox | gone | windows COUNT
//   msgbox | msgbox-close      read | press OK on the program's message box
//   hold PORT | release        open a COM port exclusively and keep it | close it
//   windows                    main windows open, and whether the first is
//                              minimised and in front
//   minimize | close           minimise | close (WM_CLOSE) the main window
//   rect N                     the client area of control N in screen coordinates
//   fit [DPI]                  each control's text, its extent in the control's font
//                              (GetTextExtentPoint32W) and the room its client area
//                              leaves; DPI: the layout's resolution after dpichanged
//   dpichanged DPI             WM_DPICHANGED to the main window (text_fit.h, dpi_change.h):
//                              the controls at the table's boxes scaled to DPI, client area
//   journal-button TEXT        click (BM_CLICK posted) the journal window's button TEXT
//   window-dpichanged KIND DPI X Y   another window (trends, journal, help, alarms,
//                              rounds) moved to X, Y, then WM_DPICHANGED with its frame
//                              scaled there; its frame after and its monitor's work area
//   tones                      failure tones the program asked for and sounded
//   latency INTERVAL_MS DURATION_MS   round trips of WM_NULL to the main window
//   f1 [N]                     a real F1 key press, the focus in control N
//   help                       the help window: open, count, handle, in front,
//                              title, contents, selected entry, page text
//   help-entry POS             real click on entry POS of the help's contents
//   help-jump TEXT             real click on the jump TEXT in the page shown
//   press KEY                  post a key press (F2, F3, F4, Enter, 1, 2, 3) to the
//                              focused window
//   alarms | alarms-menu       the alarm window's state and lines, whether the main
//                              window flashes | the system menu's "Тревоги..."
//   alarms-click TEXT          click the alarm window's button TEXT
//   ctrl-enter                 Ctrl+Enter as real input to the focused window
//   report-menu | report       "Отчёт за смену..." of the trend window's system menu
//                              | the report dialog's state
//   report-click TEXT          click the report dialog's button TEXT
//   msgbox-no                  press "Нет" on the program's message box
//   trends                     the trend window: open, visible, foreground, frame,
//                              client area (screen coordinates), title
//   trends-menu                the system menu's "Тренды..." command
//   trends-mouse X Y           a real mouse move to client point X, Y of the trend window
//   trends-size W H            resize the trend window
//   (each trends command answers with the trend window's state)
//   procstats                  the terminal process's handles, working set,
//                              private bytes, threads and CPU time
//   codepage                   the code page the system gives programs that are
//                              not Unicode (GetACP), as the driver's locale sets it
//   quit
#pragma once
#include <windows.h>

#include <string>

#include "orb_window.h"

class DriverCommands {
 public:
  ~DriverCommands();
  // The JSON answer to one command line; sets `quit` on "quit".
  std::string Execute(const std::string& line, bool& quit);

 private:
  std::string Find(const std::string& args);
  std::string Table();
  std::string Get(const std::string& args);
  // The entries of a combo box (the device list), in order.
  std::string Entries(const std::string& args);
  // "startbox MS TITLE": waits for a box of that title from any process (one
  // shown while the main window is still being created), gives its text and
  // presses its button.
  std::string StartBox(const std::string& args);
  std::string Dump();
  std::string Focus();
  std::string Status();
  std::string Act(const std::string& verb, const std::string& args);
  std::string Wait(const std::string& args);
  std::string MessageBoxAnswer();
  std::string CloseBox();
  std::string Hold(const std::string& args);
  std::string Release();
  std::string Windows();
  std::string Latency(const std::string& args);
  std::string Rect(const std::string& args);
  std::string Tones();
  // "fit" and "dpichanged".
  std::string DisplayScale(const std::string& verb, const std::string& args);
  std::string WindowDpiChanged(const std::string& args);
  std::string Help(const std::string& verb, const std::string& args);
  std::string Trends(const std::string& verb, const std::string& args);
  std::string Stats();

  // Whether the condition holds now; `seen` gets what was observed.
  bool ConditionHolds(const std::string& condition, std::string& seen);
  int FocusedIndex();
  bool EnsureWindow(std::string& answer);

  OrbWindow orb_;
  HANDLE heldPort_ = INVALID_HANDLE_VALUE;
};
