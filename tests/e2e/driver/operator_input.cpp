#include "operator_input.h"

#include <cstring>

#include "window_reads.h"

namespace {

constexpr DWORD kClickPauseMs = 30;

bool Usable(const OrbWindow& orb, int index, HWND& control, std::string& error) {
  control = orb.Control(index);
  if (control == nullptr) {
    error = "no such control";
    return false;
  }
  if (!IsWindowVisible(control)) {
    error = "hidden";
    return false;
  }
  if (!IsWindowEnabled(control)) {
    error = "disabled";
    return false;
  }
  return true;
}

void SendMouseButton(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

// Brings the main window to the front and puts the cursor on the control's centre.
bool PointAtCentre(const OrbWindow& orb, HWND control, std::string& error) {
  SetForegroundWindow(orb.Main());
  RECT rect{};
  GetWindowRect(control, &rect);
  const int x = (rect.left + rect.right) / 2;
  const int y = (rect.top + rect.bottom) / 2;
  if (!SetCursorPos(x, y)) {
    error = "cannot move the cursor";
    return false;
  }
  // Within the main window the platform's hit test sends the click past the
  // frames (static controls) that lie over the control; another top-level
  // window in the way would take it.
  POINT where{x, y};
  const HWND hit = WindowFromPoint(where);
  if (hit == nullptr || GetAncestor(hit, GA_ROOT) != orb.Main()) {
    error = "covered by another window";
    return false;
  }
  return true;
}

// Waits until the program has taken its queued input (or a short while).
void LetTheProgramCatchUp(const OrbWindow& orb) {
  SendWithTimeout(orb.Main(), WM_NULL, 0, 0);
}

class AttachedInput {
 public:
  explicit AttachedInput(DWORD targetThread)
      : self_(GetCurrentThreadId()),
        target_(targetThread),
        attached_(AttachThreadInput(self_, target_, TRUE) != 0) {}
  ~AttachedInput() {
    if (attached_) AttachThreadInput(self_, target_, FALSE);
  }
  AttachedInput(const AttachedInput&) = delete;
  AttachedInput& operator=(const AttachedInput&) = delete;
  bool Attached() const { return attached_; }

 private:
  DWORD self_;
  DWORD target_;
  bool attached_;
};

// Gives the field (whose program's input the caller attached to) the focus
// and selects its whole text, as an operator does before typing or pasting over it.
bool FocusAndSelectAll(const OrbWindow& orb, HWND field, std::string& error) {
  SetForegroundWindow(orb.Main());
  SetFocus(field);
  if (GetFocus() != field) {
    error = "the field did not take the focus";
    return false;
  }
  if (!SendWithTimeout(field, EM_SETSEL, 0, -1)) {
    error = "no answer";
    return false;
  }
  return true;
}

// Puts `size` bytes at `data` on the clipboard in `format`, replacing what was there.
bool PutOnClipboard(UINT format, const void* data, std::size_t size, std::string& error) {
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (memory == nullptr) {
    error = "no memory for the clipboard";
    return false;
  }
  void* bytes = GlobalLock(memory);
  if (bytes == nullptr) {
    GlobalFree(memory);
    error = "no memory for the clipboard";
    return false;
  }
  std::memcpy(bytes, data, size);
  GlobalUnlock(memory);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(memory);
    error = "cannot open the clipboard";
    return false;
  }
  EmptyClipboard();
  const bool placed = SetClipboardData(format, memory) != nullptr;
  CloseClipboard();
  if (!placed) {
    GlobalFree(memory);  // still ours when the clipboard did not take it
    error = "the clipboard did not take the text";
  }
  return placed;
}

// Attaches to the program's input, focuses the field, selects all, WM_PASTE.
bool PasteClipboard(const OrbWindow& orb, HWND control, std::string& error) {
  AttachedInput input(orb.ThreadId());
  if (!input.Attached()) {
    error = "cannot attach to the program's input";
    return false;
  }
  if (!FocusAndSelectAll(orb, control, error)) return false;
  if (!SendWithTimeout(control, WM_PASTE, 0, 0)) {
    error = "no answer";
    return false;
  }
  return true;
}

}  // namespace

bool ClickButton(const OrbWindow& orb, int index, std::string& error) {
  HWND control = nullptr;
  if (!Usable(orb, index, control, error)) return false;
  if (!SendWithTimeout(control, BM_CLICK, 0, 0)) {
    // A handler that opened a modal box is still inside the click.
    error = "no answer (modal box?)";
    return false;
  }
  return true;
}

bool MouseClick(const OrbWindow& orb, int index, std::string& error) {
  HWND control = nullptr;
  if (!Usable(orb, index, control, error)) return false;
  if (!PointAtCentre(orb, control, error)) return false;
  SendMouseButton(MOUSEEVENTF_LEFTDOWN);
  Sleep(kClickPauseMs);
  SendMouseButton(MOUSEEVENTF_LEFTUP);
  LetTheProgramCatchUp(orb);
  return true;
}

bool MouseRightDoubleClick(const OrbWindow& orb, int index, std::string& error) {
  HWND control = nullptr;
  if (!Usable(orb, index, control, error)) return false;
  if (!PointAtCentre(orb, control, error)) return false;
  for (int click = 0; click < 2; ++click) {
    SendMouseButton(MOUSEEVENTF_RIGHTDOWN);
    Sleep(kClickPauseMs);
    SendMouseButton(MOUSEEVENTF_RIGHTUP);
    Sleep(kClickPauseMs);
  }
  LetTheProgramCatchUp(orb);
  return true;
}

bool TypeIntoField(const OrbWindow& orb, int index, const std::wstring& text, std::string& error) {
  HWND control = nullptr;
  if (!Usable(orb, index, control, error)) return false;
  AttachedInput input(orb.ThreadId());
  if (!input.Attached()) {
    error = "cannot attach to the program's input";
    return false;
  }
  if (!FocusAndSelectAll(orb, control, error)) return false;
  for (wchar_t unit : text) {
    if (!SendWithTimeout(control, WM_CHAR, static_cast<WPARAM>(unit), 1)) {
      error = "no answer";
      return false;
    }
  }
  return true;
}

bool PasteIntoField(const OrbWindow& orb, int index, const std::wstring& text, std::string& error) {
  HWND control = nullptr;
  if (!Usable(orb, index, control, error)) return false;
  if (!PutOnClipboard(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t), error)) {
    return false;
  }
  return PasteClipboard(orb, control, error);
}

bool PasteBytesIntoField(const OrbWindow& orb, int index, const std::string& bytes,
                         std::string& error) {
  HWND control = nullptr;
  if (!Usable(orb, index, control, error)) return false;
  if (!PutOnClipboard(CF_TEXT, bytes.c_str(), bytes.size() + 1, error)) return false;
  return PasteClipboard(orb, control, error);
}

bool SelectListEntry(const OrbWindow& orb, int index, int position, std::string& error) {
  HWND control = nullptr;
  if (!Usable(orb, index, control, error)) return false;
  DWORD_PTR selected = 0;
  if (!SendWithTimeout(control, CB_SETCURSEL, static_cast<WPARAM>(position), 0, &selected)) {
    error = "no answer";
    return false;
  }
  if (static_cast<LRESULT>(selected) != position) {
    error = "no such entry";
    return false;
  }
  const WPARAM notification = MAKEWPARAM(GetDlgCtrlID(control), CBN_SELCHANGE);
  if (!SendWithTimeout(GetParent(control), WM_COMMAND, notification,
                       reinterpret_cast<LPARAM>(control))) {
    error = "no answer";
    return false;
  }
  return true;
}
