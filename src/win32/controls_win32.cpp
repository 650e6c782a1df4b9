/*
 * Carries out operations on the main window's controls by wrapping each in a lambda and passing it
 * to RunOnInterfaceThread. On the interface thread the lambda runs at once; from another thread
 * its address travels in a message, and the window procedure gives that message to
 * RunInterfaceThreadCall. The lambdas look handles up by index and do nothing for a control that
 * has none, so results keep the defaults set beforehand. Text is code page 1251 outside and UTF-16
 * towards Windows. AttachMainWindow has to come first, since it records which thread is the
 * interface thread.
 */
#include "win32/controls_win32.h"

#include <cstring>
#include <string>

#include "win32/wide_text.h"

void Win32Controls::AttachMainWindow(HWND mainWindow) {
  mainWindow_ = mainWindow;
  // Whichever thread calls this counts as the interface thread from now on; OnInterfaceThread
  // compares against this id.
  interfaceThreadId_ = GetCurrentThreadId();
}

void Win32Controls::SetControlHandle(int control, HWND handle) {
  if (IsControl(control)) handles_[control] = handle;
}

void Win32Controls::DetachMainWindow() {
  // Once this is null, RunOnInterfaceThread drops other threads' calls before sending, and their
  // callers get the defaults, such as -1 for a list position.
  mainWindow_.store(nullptr);
  statusBar_ = nullptr;
}

HWND Win32Controls::ControlHandle(int control) const {
  return IsControl(control) ? handles_[control] : nullptr;
}

int Win32Controls::ControlIndex(HWND handle) const {
  // Slots without a control hold null, so a null handle would otherwise match the first of them.
  if (handle == nullptr) return -1;
  for (int i = 0; i < kControlCount; ++i) {
    if (handles_[i] == handle) return i;
  }
  return -1;
}

// The operation is a lambda on the caller's stack that captures by reference. That is valid across
// threads because the caller stays blocked in SendMessageW until the operation has run.
template <typename Operation>
void Win32Controls::RunOnInterfaceThread(Operation& operation) {
  if (OnInterfaceThread()) {
    operation();
    return;
  }
  // Taken after the direct path above, so an operation already on the interface thread can call
  // other methods of this class without waiting for a lock its sender holds.
  std::lock_guard<std::mutex> guard(handOverMutex_);
  HWND mainWindow = mainWindow_.load();
  if (mainWindow == nullptr) return;
  // The captureless lambda gives a plain function pointer that remembers the operation's type, so
  // Call needs no template.
  Call call{[](void* op) { (*static_cast<Operation*>(op))(); }, &operation};
  handedOver_.store(&call);
  // Synchronous: returns once the interface thread has run the call, or at
  // once (without running it) when the window no longer exists.
  SendMessageW(mainWindow, kInterfaceThreadCallMessage, 0, reinterpret_cast<LPARAM>(&call));
  // The call is a local about to go out of scope; with the slot cleared, a late message bearing
  // its address no longer matches.
  handedOver_.store(nullptr);
}

bool Win32Controls::RunInterfaceThreadCall(UINT message, LPARAM lParam) {
  if (message != kInterfaceThreadCallMessage) return false;
  Call* call = handedOver_.load();
  // The lParam is compared with the registered pointer and never followed itself, so a message
  // with an arbitrary value cannot lead to a jump through it.
  if (call == nullptr || reinterpret_cast<LPARAM>(call) != lParam) return false;
  call->run(call->operation);
  return true;
}

void Win32Controls::SetText(int control, const char* text) {
  auto operation = [&] {
    HWND handle = ControlHandle(control);
    if (handle == nullptr) return;
    const std::wstring wide = WideFromCp1251(text);
    SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  };
  RunOnInterfaceThread(operation);
}

void Win32Controls::PlaceCaretAtEnd(int control) {
  auto operation = [&] {
    HWND handle = ControlHandle(control);
    if (handle == nullptr) return;
    const LRESULT length = SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0);
    // Equal start and end make an empty selection, which is the caret: a text of 12 characters
    // gets 12, 12.
    SendMessageW(handle, EM_SETSEL, static_cast<WPARAM>(length), length);
  };
  RunOnInterfaceThread(operation);
}

// Leaves a terminated string whenever there is room for one, and an empty one if the operation did
// not run. With capacity 8, a text of 10 characters comes back as its first 7.
std::size_t Win32Controls::GetText(int control, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  buffer[0] = '\0';
  std::size_t length = 0;
  auto operation = [&] {
    HWND handle = ControlHandle(control);
    if (handle == nullptr) return;
    // WM_GETTEXT copies at most capacity - 1 characters and a zero; each
    // becomes one byte of code page 1251.
    std::wstring wide(capacity, L'\0');
    const LRESULT copied = SendMessageW(handle, WM_GETTEXT, static_cast<WPARAM>(capacity),
                                        reinterpret_cast<LPARAM>(&wide[0]));
    const std::size_t units = copied > 0 ? static_cast<std::size_t>(copied) : 0;
    // The count from WM_GETTEXT leaves out the zero; cutting to it removes the unused tail of the
    // buffer before conversion.
    wide.resize(units < capacity ? units : capacity - 1);
    const std::string text = Cp1251FromWide(wide);
    length = text.size() < capacity ? text.size() : capacity - 1;
    std::memcpy(buffer, text.data(), length);
  };
  RunOnInterfaceThread(operation);
  if (length >= capacity) length = capacity - 1;
  buffer[length] = '\0';
  return length;
}

// Both ends are included, and indices without a control are skipped. The loop is inside the
// operation, so a whole range costs one hand-over.
void Win32Controls::ShowRange(int first, int last, bool show) {
  auto operation = [&] {
    for (int i = first; i <= last; ++i) {
      HWND handle = ControlHandle(i);
      if (handle != nullptr) ShowWindow(handle, show ? SW_SHOW : SW_HIDE);
    }
  };
  RunOnInterfaceThread(operation);
}

void Win32Controls::EnableRange(int first, int last, bool enable) {
  auto operation = [&] {
    for (int i = first; i <= last; ++i) {
      HWND handle = ControlHandle(i);
      if (handle != nullptr) EnableWindow(handle, enable ? TRUE : FALSE);
    }
  };
  RunOnInterfaceThread(operation);
}

void Win32Controls::AddListEntry(int control, const char* text) {
  auto operation = [&] {
    HWND handle = ControlHandle(control);
    if (handle == nullptr) return;
    const std::wstring wide = WideFromCp1251(text);
    SendMessageW(handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  };
  RunOnInterfaceThread(operation);
}

int Win32Controls::SelectedListPosition(int control) {
  int position = -1;
  auto operation = [&] {
    HWND handle = ControlHandle(control);
    if (handle == nullptr) return;
    const LRESULT selected = SendMessageW(handle, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers with a negative value when nothing is selected.
    position = selected >= 0 ? static_cast<int>(selected) : -1;
  };
  RunOnInterfaceThread(operation);
  return position;
}

// Returns 0 and an empty string for a missing control, a negative or unknown position, or an entry
// too long for the local buffer. An entry that fits there but not in the caller's buffer is cut to
// capacity - 1 bytes.
std::size_t Win32Controls::GetListEntryText(int control, int position, char* buffer,
                                            std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  buffer[0] = '\0';
  std::size_t length = 0;
  auto operation = [&] {
    HWND handle = ControlHandle(control);
    if (handle == nullptr || position < 0) return;
    // CB_GETLBTEXT writes the whole entry with no bound: the length is asked
    // first, and an entry is read only into room that it fits.
    const WPARAM item = static_cast<WPARAM>(position);
    const LRESULT entryLength = SendMessageW(handle, CB_GETLBTEXTLEN, item, 0);
    if (entryLength < 0) return;
    wchar_t entry[kListEntryCapacity];
    // The terminating zero needs a place too: 255 characters are read, 256 are refused.
    if (static_cast<std::size_t>(entryLength) >= kListEntryCapacity) return;
    const LRESULT copied =
        SendMessageW(handle, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(entry));
    if (copied < 0) return;
    std::size_t units = static_cast<std::size_t>(copied);
    if (units > static_cast<std::size_t>(entryLength))
      units = static_cast<std::size_t>(entryLength);
    const std::string text = Cp1251FromWide(std::wstring(entry, units));
    length = text.size() < capacity ? text.size() : capacity - 1;
    std::memcpy(buffer, text.data(), length);
  };
  RunOnInterfaceThread(operation);
  buffer[length] = '\0';
  return length;
}

// Asked straight from the calling thread, without a hand-over. A control whose parent window is
// hidden counts as not visible, even if its own style says it is shown.
bool Win32Controls::IsVisible(int control) {
  HWND handle = ControlHandle(control);
  return handle != nullptr && IsWindowVisible(handle) != FALSE;
}

bool Win32Controls::IsEnabled(int control) {
  HWND handle = ControlHandle(control);
  return handle != nullptr && IsWindowEnabled(handle) != FALSE;
}

// Changes how the button is drawn, without producing a click.
void Win32Controls::SetPushed(int control, bool pushed) {
  auto operation = [&] {
    HWND handle = ControlHandle(control);
    if (handle == nullptr) return;
    // A button already in that state is left alone: setting it repaints it.
    const bool now = (SendMessageW(handle, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    if (now != pushed) SendMessageW(handle, BM_SETSTATE, pushed ? TRUE : FALSE, 0);
  };
  RunOnInterfaceThread(operation);
}

void Win32Controls::SetFocus(int control) {
  auto operation = [&] {
    HWND handle = ControlHandle(control);
    // The :: picks the Windows function over this method. Windows sets focus just for windows of
    // the calling thread's input queue, hence the hand-over.
    if (handle != nullptr) ::SetFocus(handle);
  };
  RunOnInterfaceThread(operation);
}

// Calls come in pairs, true before the focus changes and false after them. On the interface thread
// there is nothing to attach.
void Win32Controls::AttachInput(bool attach) {
  // Focus changes run on the interface thread in any case; attaching keeps a
  // caller on another thread in the same input state while it makes them.
  HWND mainWindow = mainWindow_.load();
  if (OnInterfaceThread() || mainWindow == nullptr) return;
  const DWORD interfaceThread = GetWindowThreadProcessId(mainWindow, nullptr);
  if (interfaceThread != 0) AttachThreadInput(GetCurrentThreadId(), interfaceThread, attach);
}

void Win32Controls::SetStatusText(const char* text) {
  auto operation = [&] {
    if (statusBar_ != nullptr) {
      const std::wstring wide = WideFromCp1251(text);
      SendMessageW(statusBar_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
  };
  RunOnInterfaceThread(operation);
}

void Win32Controls::RepaintWindow() {
  auto operation = [&] {
    HWND mainWindow = mainWindow_.load();
    // Paints what is already marked as needing it, at once; unlike RepaintRange it invalidates
    // nothing.
    if (mainWindow != nullptr) UpdateWindow(mainWindow);
  };
  RunOnInterfaceThread(operation);
}

void Win32Controls::RepaintRange(int first, int last) {
  auto operation = [&] {
    for (int control = first; control <= last; ++control) {
      HWND handle = ControlHandle(control);
      if (handle == nullptr) continue;
      InvalidateRect(handle, nullptr, TRUE);
      UpdateWindow(handle);
    }
  };
  RunOnInterfaceThread(operation);
}

// MessageBoxW runs its own message loop, so the interface thread keeps handling messages and a
// second box can come up over the first; hence a count and not a flag. A caller on another thread
// waits until the box is closed, holding the hand-over lock meanwhile.
void Win32Controls::ShowMessageBox(const char* title, const char* text, MessageBoxKind kind) {
  const UINT icon = kind == MessageBoxKind::Error ? MB_ICONHAND : MB_ICONINFORMATION;
  auto operation = [&] {
    HWND mainWindow = mainWindow_.load();
    if (mainWindow == nullptr || closing_) return;
    ++boxesUp_;
    MessageBoxW(mainWindow, WideFromCp1251(text).c_str(), WideFromCp1251(title).c_str(),
                MB_OK | icon);
    --boxesUp_;
  };
  RunOnInterfaceThread(operation);
}

namespace {
// A dialog (a message box) of this thread owned by the main window: pressed OK.
BOOL CALLBACK EndOwnedBox(HWND window, LPARAM owner) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(owner) &&
      lstrcmpW(className, L"#32770") == 0) {
    // Posted, not sent, so the box's own loop handles it after the enumeration has finished.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
  // TRUE continues the enumeration, so several boxes are all ended in one pass.
  return TRUE;
}
}  // namespace

bool Win32Controls::EndMessageBoxes() {
  if (boxesUp_ == 0) return false;
  // Covers the calling thread's windows, so it has to be the interface thread, which owns the
  // boxes. They are still up on return; boxesUp_ falls as each MessageBoxW call returns.
  EnumThreadWindows(GetCurrentThreadId(), &EndOwnedBox,
                    reinterpret_cast<LPARAM>(mainWindow_.load()));
  return true;
}

void Win32Controls::CloseMainWindow() {
  auto operation = [&] {
    HWND mainWindow = mainWindow_.load();
    // Windows lets a window be destroyed only by the thread that created it.
    if (mainWindow != nullptr) DestroyWindow(mainWindow);
  };
  RunOnInterfaceThread(operation);
}

// Calls the step makes to this class find themselves on the interface thread and run directly, so
// a series of updates needs a single hand-over.
void Win32Controls::RunAsOneStep(void (*step)(void* context), void* context) {
  if (step == nullptr) return;
  auto operation = [&] { step(context); };
  RunOnInterfaceThread(operation);
}
