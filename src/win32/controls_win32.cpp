#include "win32/controls_win32.h"

#include <cstring>

void Win32Controls::AttachMainWindow(HWND mainWindow) {
  mainWindow_ = mainWindow;
  interfaceThreadId_ = GetCurrentThreadId();
}

void Win32Controls::SetControlHandle(int control, HWND handle) {
  if (IsControl(control)) handles_[control] = handle;
}

void Win32Controls::DetachMainWindow() {
  mainWindow_.store(nullptr);
  statusBar_ = nullptr;
}

HWND Win32Controls::ControlHandle(int control) const {
  return IsControl(control) ? handles_[control] : nullptr;
}

int Win32Controls::ControlIndex(HWND handle) const {
  if (handle == nullptr) return -1;
  for (int i = 0; i < kControlCount; ++i) {
    if (handles_[i] == handle) return i;
  }
  return -1;
}

template <typename Operation>
void Win32Controls::RunOnInterfaceThread(Operation& operation) {
  if (OnInterfaceThread()) {
    operation();
    return;
  }
  std::lock_guard<std::mutex> guard(handOverMutex_);
  HWND mainWindow = mainWindow_.load();
  if (mainWindow == nullptr) return;
  Call call{[](void* op) { (*static_cast<Operation*>(op))(); }, &operation};
  handedOver_.store(&call);
  // Synchronous: returns once the interface thread has run the call, or at
  // once (without running it) when the window no longer exists.
  SendMessageA(mainWindow, kInterfaceThreadCallMessage, 0, reinterpret_cast<LPARAM>(&call));
  handedOver_.store(nullptr);
}

bool Win32Controls::RunInterfaceThreadCall(UINT message, LPARAM lParam) {
  if (message != kInterfaceThreadCallMessage) return false;
  Call* call = handedOver_.load();
  if (call == nullptr || reinterpret_cast<LPARAM>(call) != lParam) return false;
  call->run(call->operation);
  return true;
}

void Win32Controls::SetText(int control, const char* text) {
  auto operation = [&] {
    HWND handle = ControlHandle(control);
    if (handle != nullptr) SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  };
  RunOnInterfaceThread(operation);
}

void Win32Controls::PlaceCaretAtEnd(int control) {
  auto operation = [&] {
    HWND handle = ControlHandle(control);
    if (handle == nullptr) return;
    const LRESULT length = SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0);
    SendMessageA(handle, EM_SETSEL, static_cast<WPARAM>(length), length);
  };
  RunOnInterfaceThread(operation);
}

std::size_t Win32Controls::GetText(int control, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  buffer[0] = '\0';
  std::size_t length = 0;
  auto operation = [&] {
    HWND handle = ControlHandle(control);
    if (handle == nullptr) return;
    // WM_GETTEXT copies at most capacity - 1 characters and a zero byte.
    const LRESULT copied = SendMessageA(handle, WM_GETTEXT, static_cast<WPARAM>(capacity),
                                        reinterpret_cast<LPARAM>(buffer));
    length = copied > 0 ? static_cast<std::size_t>(copied) : 0;
  };
  RunOnInterfaceThread(operation);
  if (length >= capacity) length = capacity - 1;
  buffer[length] = '\0';
  return length;
}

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
    if (handle != nullptr) SendMessageA(handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  };
  RunOnInterfaceThread(operation);
}

int Win32Controls::SelectedListPosition(int control) {
  int position = -1;
  auto operation = [&] {
    HWND handle = ControlHandle(control);
    if (handle == nullptr) return;
    const LRESULT selected = SendMessageA(handle, CB_GETCURSEL, 0, 0);
    position = selected >= 0 ? static_cast<int>(selected) : -1;
  };
  RunOnInterfaceThread(operation);
  return position;
}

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
    const LRESULT entryLength = SendMessageA(handle, CB_GETLBTEXTLEN, item, 0);
    if (entryLength < 0) return;
    char entry[kListEntryCapacity];
    if (static_cast<std::size_t>(entryLength) >= sizeof entry) return;
    const LRESULT copied =
        SendMessageA(handle, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(entry));
    if (copied < 0) return;
    length = static_cast<std::size_t>(copied);
    if (length > static_cast<std::size_t>(entryLength))
      length = static_cast<std::size_t>(entryLength);
    if (length >= capacity) length = capacity - 1;
    std::memcpy(buffer, entry, length);
  };
  RunOnInterfaceThread(operation);
  buffer[length] = '\0';
  return length;
}

bool Win32Controls::IsVisible(int control) {
  HWND handle = ControlHandle(control);
  return handle != nullptr && IsWindowVisible(handle) != FALSE;
}

bool Win32Controls::IsEnabled(int control) {
  HWND handle = ControlHandle(control);
  return handle != nullptr && IsWindowEnabled(handle) != FALSE;
}

void Win32Controls::SetPushed(int control, bool pushed) {
  auto operation = [&] {
    HWND handle = ControlHandle(control);
    if (handle != nullptr) SendMessageA(handle, BM_SETSTATE, pushed ? TRUE : FALSE, 0);
  };
  RunOnInterfaceThread(operation);
}

void Win32Controls::SetFocus(int control) {
  auto operation = [&] {
    HWND handle = ControlHandle(control);
    if (handle != nullptr) ::SetFocus(handle);
  };
  RunOnInterfaceThread(operation);
}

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
      SendMessageA(statusBar_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
  };
  RunOnInterfaceThread(operation);
}

void Win32Controls::RepaintWindow() {
  auto operation = [&] {
    HWND mainWindow = mainWindow_.load();
    if (mainWindow != nullptr) UpdateWindow(mainWindow);
  };
  RunOnInterfaceThread(operation);
}

void Win32Controls::ShowMessageBox(const char* title, const char* text, MessageBoxKind kind) {
  const UINT icon = kind == MessageBoxKind::Error ? MB_ICONHAND : MB_ICONINFORMATION;
  auto operation = [&] {
    HWND mainWindow = mainWindow_.load();
    if (mainWindow == nullptr || closing_) return;
    ++boxesUp_;
    MessageBoxA(mainWindow, text, title, MB_OK | icon);
    --boxesUp_;
  };
  RunOnInterfaceThread(operation);
}

namespace {
// A dialog (a message box) of this thread owned by the main window: pressed OK.
BOOL CALLBACK EndOwnedBox(HWND window, LPARAM owner) {
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(owner) &&
      std::strcmp(className, "#32770") == 0) {
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
  return TRUE;
}
}  // namespace

bool Win32Controls::EndMessageBoxes() {
  if (boxesUp_ == 0) return false;
  EnumThreadWindows(GetCurrentThreadId(), &EndOwnedBox,
                    reinterpret_cast<LPARAM>(mainWindow_.load()));
  return true;
}

void Win32Controls::CloseMainWindow() {
  auto operation = [&] {
    HWND mainWindow = mainWindow_.load();
    if (mainWindow != nullptr) DestroyWindow(mainWindow);
  };
  RunOnInterfaceThread(operation);
}

void Win32Controls::RunAsOneStep(void (*step)(void* context), void* context) {
  if (step == nullptr) return;
  auto operation = [&] { step(context); };
  RunOnInterfaceThread(operation);
}
