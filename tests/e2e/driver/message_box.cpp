/*
 * Finds, reads and answers dialog boxes from outside their process. Each search hands a small
 * struct to an enumeration callback through its LPARAM; the callback records the first match and
 * returns FALSE to stop, so a handle still null afterwards means no match. Reading and closing
 * share one child search and differ in the class they ask for.
 */
#include "message_box.h"

#include "orb_window.h"
#include "window_reads.h"

namespace {

// The system's class for dialogs in general, so other visible dialogs match as well as message
// boxes.
constexpr char kDialogClass[] = "#32770";

struct BoxSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK TakeFirstBox(HWND window, LPARAM search) {
  BoxSearch& box = *reinterpret_cast<BoxSearch*>(search);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == box.processId && HasClass(window, kDialogClass) && IsWindowVisible(window)) {
    box.found = window;
    return FALSE;
  }
  return TRUE;
}

struct ChildSearch {
  const char* className;
  HWND found;
  std::string text;
};

// The first child of the class with a non-empty text (the icon is a text-less static).
BOOL CALLBACK TakeFirstTextChild(HWND window, LPARAM search) {
  ChildSearch& child = *reinterpret_cast<ChildSearch*>(search);
  if (!HasClass(window, child.className)) return TRUE;
  std::string text;
  if (!ReadWindowText(window, text) || text.empty()) return TRUE;
  child.found = window;
  child.text = text;
  return FALSE;
}

struct TitledSearch {
  const std::string* title;
  HWND found;
};

BOOL CALLBACK TakeTitledBox(HWND window, LPARAM search) {
  TitledSearch& box = *reinterpret_cast<TitledSearch*>(search);
  std::string title;
  if (HasClass(window, kDialogClass) && IsWindowVisible(window) && ReadWindowText(window, title) &&
      title == *box.title) {
    box.found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND FindMessageBoxTitled(const std::string& title) {
  TitledSearch search{&title, nullptr};
  EnumWindows(TakeTitledBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindMessageBox(DWORD processId) {
  BoxSearch search{processId, nullptr};
  EnumWindows(TakeFirstBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool ReadMessageBox(HWND box, std::string& title, std::string& text) {
  if (!ReadWindowText(box, title)) return false;
  ChildSearch search{"Static", nullptr, std::string()};
  EnumChildWindows(box, TakeFirstTextChild, reinterpret_cast<LPARAM>(&search));
  // Empty when no static child has text; the call still succeeds.
  text = search.text;
  return true;
}

bool CloseMessageBox(HWND box) {
  ChildSearch search{"Button", nullptr, std::string()};
  EnumChildWindows(box, TakeFirstTextChild, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return false;
  // WM_COMMAND carries the control's identifier in the low word and the notification in the high
  // word.
  const WPARAM click = MAKEWPARAM(GetDlgCtrlID(search.found), BN_CLICKED);
  // Posting does not wait for the box: true means the click was queued, not that the box has
  // closed.
  return PostMessageA(box, WM_COMMAND, click, reinterpret_cast<LPARAM>(search.found)) != 0;
}
