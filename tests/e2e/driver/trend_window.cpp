/*
 * Reads the trend window's state and operates it, the program's keyboard focus and its save dialog
 * from another process. Each operation finds its target window anew and works through messages or
 * the real mouse pointer. Keys, wheel turns and clicks are posted, so success means that the
 * message was queued, not that the program has acted on it; a caller has to read the state
 * afterwards to see the effect.
 */
#include "trend_window.h"

#include <string>

#include "message_box.h"
#include "text_codec.h"
#include "win32/shell_names.h"
#include "window_reads.h"

namespace {

struct Search {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK OfProcess(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId == search->processId && HasClass(window, shell_names::kTrendWindowClass)) {
    search->found = window;
    // FALSE ends the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}

// Writes a member with a leading comma, so it can only follow another member of the same object.
std::string Rect(const char* name, const RECT& r) {
  return std::string(",\"") + name + "\":{\"x\":" + std::to_string(r.left) +
         ",\"y\":" + std::to_string(r.top) + ",\"width\":" + std::to_string(r.right - r.left) +
         ",\"height\":" + std::to_string(r.bottom - r.top) + "}";
}

}  // namespace

HWND FindTrendWindow(const OrbWindow& orb) {
  Search search{orb.ProcessId(), nullptr};
  EnumWindows(&OfProcess, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Gives a run of members that starts with a comma and has no braces; the caller supplies the
// object and at least one member before them.
std::string TrendWindowFields(const OrbWindow& orb) {
  const HWND trends = FindTrendWindow(orb);
  if (trends == nullptr) return ",\"open\":false";
  std::string fields = ",\"open\":true,\"visible\":";
  fields += IsWindowVisible(trends) ? "true" : "false";
  fields += ",\"foreground\":";
  fields += GetForegroundWindow() == trends ? "true" : "false";
  fields += ",\"iconic\":";
  fields += IsIconic(trends) ? "true" : "false";
  RECT frame{};
  GetWindowRect(trends, &frame);
  RECT client{};
  GetClientRect(trends, &client);
  POINT origin{0, 0};
  ClientToScreen(trends, &origin);
  // GetClientRect always starts at 0,0, so the rectangle is moved to its place on the screen. With
  // the origin at 108,131 an 800 by 600 client area is reported as x 108, y 131 with the same
  // size, comparable with the frame.
  OffsetRect(&client, origin.x, origin.y);
  fields += Rect("frame", frame) + Rect("client", client);
  std::string title;
  ReadWindowText(trends, title);
  fields += ",\"title\":";
  AppendJsonString(fields, title);
  // The read-out's text, kept by the window in a hidden static control.
  std::string readout;
  const HWND text = FindWindowExA(trends, nullptr, "STATIC", nullptr);
  if (text != nullptr) ReadWindowText(text, readout);
  fields += ",\"readout\":";
  AppendJsonString(fields, readout);
  // The scroll bar of a past session longer than the span.
  const HWND bar = FindWindowExA(trends, nullptr, "SCROLLBAR", nullptr);
  fields += ",\"scroll\":";
  // A missing bar and a hidden one both give null, so a number here means that the bar is on view.
  if (bar != nullptr && IsWindowVisible(bar)) {
    SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, SB_CTL, &info);
    fields += "{\"position\":" + std::to_string(info.nPos) +
              ",\"max\":" + std::to_string(info.nMax) + ",\"page\":" + std::to_string(info.nPage) +
              "}";
  } else {
    fields += "null";
  }
  return fields;
}

bool PressKey(const OrbWindow& orb, const std::string& key, std::string& error) {
  WPARAM code = 0;
  if (key == "F1") {
    code = VK_F1;
  } else if (key == "F2") {
    code = VK_F2;
  } else if (key == "F3") {
    code = VK_F3;
  } else if (key == "F4") {
    code = VK_F4;
  } else if (key == "Enter") {
    code = VK_RETURN;
  } else if (key == "Home") {
    code = VK_HOME;
  } else if (key == "End") {
    code = VK_END;
  } else if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
    // The virtual key codes of the digits equal their ASCII codes: "7" is 0x37 in both.
    code = static_cast<WPARAM>(key[0]);
  } else {
    error = "unknown key";
    return false;
  }
  // The focus of the program's interface thread: the main window's control
  // or the trend window, whichever the operator is in.
  HWND target = FocusedWindow(orb.ThreadId());
  if (target == nullptr) target = orb.Main();
  const UINT scan = MapVirtualKeyA(static_cast<UINT>(code), 0);
  // The low word is the repeat count, here 1, and the scan code starts at bit 16. Key up also sets
  // bit 30 (the key was down) and bit 31 (it is being released). F1 with scan code 0x3B gives
  // 0x003B0001 down and 0xC03B0001 up.
  const LPARAM down = 1 | static_cast<LPARAM>(scan << 16);
  const LPARAM up = down | (LPARAM{1} << 30) | (LPARAM{1} << 31);
  if (!PostMessageA(target, WM_KEYDOWN, code, down) || !PostMessageA(target, WM_KEYUP, code, up)) {
    error = "the key could not be posted";
    return false;
  }
  return true;
}

// `x` and `y` are client coordinates of the trend window. This moves the operator's real pointer,
// so whatever window lies on top at that point gets the mouse input.
bool MoveMouseOverTrends(const OrbWindow& orb, int x, int y, std::string& error) {
  const HWND trends = FindTrendWindow(orb);
  if (trends == nullptr) {
    error = "no trend window";
    return false;
  }
  POINT point{x, y};
  ClientToScreen(trends, &point);
  if (!SetCursorPos(point.x, point.y)) {
    error = "SetCursorPos failed";
    return false;
  }
  INPUT input{};
  input.type = INPUT_MOUSE;
  // A relative move by zero: it adds a mouse event at the new place without shifting the pointer.
  input.mi.dwFlags = MOUSEEVENTF_MOVE;
  SendInput(1, &input, sizeof input);
  return true;
}

// The sign of `notches` gives the direction: -3 posts three messages of -120 each, and 0 posts
// none and succeeds. The real pointer stays where it is.
bool TurnWheelOverTrends(const OrbWindow& orb, int x, int y, int notches, bool control,
                         std::string& error) {
  const HWND trends = FindTrendWindow(orb);
  if (trends == nullptr) {
    error = "no trend window";
    return false;
  }
  POINT point{x, y};
  // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages with their client
  // coordinates.
  ClientToScreen(trends, &point);
  const int step = notches > 0 ? 1 : -1;
  for (int i = 0; i != notches; i += step) {
    const WPARAM wParam =
        MAKEWPARAM(control ? MK_CONTROL : 0, static_cast<WORD>(step * WHEEL_DELTA));
    const LPARAM lParam = MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
    if (!PostMessageA(trends, WM_MOUSEWHEEL, wParam, lParam)) {
      error = "WM_MOUSEWHEEL could not be posted";
      return false;
    }
  }
  return true;
}

namespace {

// Points at the caller's string, which has to outlive the enumeration.
struct ButtonSearch {
  const std::string* text;
  HWND found;
};

BOOL CALLBACK TakeButtonTitled(HWND window, LPARAM search) {
  ButtonSearch& button = *reinterpret_cast<ButtonSearch*>(search);
  std::string text;
  // The class is tested first, so only buttons are asked for their text. The title must match
  // exactly, including any & that marks a shortcut letter.
  if (HasClass(window, "Button") && ReadWindowText(window, text) && text == *button.text) {
    button.found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool ClickTrendButton(const OrbWindow& orb, const std::string& text, std::string& error) {
  const HWND trends = FindTrendWindow(orb);
  if (trends == nullptr) {
    error = "no trend window";
    return false;
  }
  return ClickButtonTitled(trends, text, error);
}

bool ClickButtonTitled(HWND parent, const std::string& text, std::string& error) {
  ButtonSearch search{&text, nullptr};
  // Visits nested children too, so a button inside a panel is found; with equal titles the first
  // one visited wins.
  EnumChildWindows(parent, &TakeButtonTitled, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) {
    error = "no such button";
    return false;
  }
  // A sent click would hold the driver until the handler returns, which for a button that opens a
  // modal dialog is when that dialog closes.
  if (!PostMessageW(search.found, BM_CLICK, 0, 0)) {
    error = "BM_CLICK could not be posted";
    return false;
  }
  return true;
}

bool SaveDialogAs(const OrbWindow& orb, const std::string& path, std::string& error) {
  const HWND dialog = FindMessageBox(orb.ProcessId());
  if (dialog == nullptr) {
    error = "no dialog";
    return false;
  }
  // The file name box: the combo box of the newer dialogs, the edit of the older.
  HWND name = GetDlgItem(dialog, 0x47c);
  if (name == nullptr) name = GetDlgItem(dialog, 0x480);
  if (name == nullptr) {
    error = "no file name box";
    return false;
  }
  SetWindowTextW(name, WideFromUtf8Text(path).c_str());
  // The same message the OK button sends to its parent: identifier and notification code in
  // wParam, the button's handle in lParam. Since it is posted, the driver stays free to answer a
  // further question from the dialog.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  return true;
}
