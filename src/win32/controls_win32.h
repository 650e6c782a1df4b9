// The controls seam over the 142 child windows of the main window, the
// status bar and the main window itself. Every operation runs on the
// interface thread: a call from another thread (the poll thread) is handed to
// the interface thread with a synchronous SendMessageW to the main window, so
// the caller goes on only after the interface thread has carried it out, and
// calls are carried out in the order in which they were made.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <mutex>

#include "screen/controls.h"

class Win32Controls final : public Controls {
 public:
  // The message by which another thread's call reaches the main window.
  static constexpr UINT kInterfaceThreadCallMessage = WM_APP + 1;

  // Interface thread, at the main window's creation, before any control.
  void AttachMainWindow(HWND mainWindow);
  void SetControlHandle(int control, HWND handle);
  void SetStatusBar(HWND statusBar) { statusBar_ = statusBar; }
  // At the main window's destruction: later calls from other threads do nothing.
  void DetachMainWindow();

  HWND MainWindow() const { return mainWindow_.load(); }
  HWND ControlHandle(int control) const;
  // The index of the control with this handle, or -1.
  int ControlIndex(HWND handle) const;

  // Closing the main window: a message box still up is ended as if its OK
  // were pressed; true when one was, and the close is to be asked again once
  // the box is gone (the box's call then returns to the thread that asked
  // for it). Interface thread.
  bool EndMessageBoxes();
  // From the start of the destruction on, no new message box is shown.
  void BeginClosing() { closing_ = true; }

  // MainWindowProc: carries out a call handed over by another thread.
  // False when `message` is not such a call (or is a foreign copy of it).
  bool RunInterfaceThreadCall(UINT message, LPARAM lParam);

  void SetText(int control, const char* text) override;
  void PlaceCaretAtEnd(int control) override;
  std::size_t GetText(int control, char* buffer, std::size_t capacity) override;
  void ShowRange(int first, int last, bool show) override;
  void EnableRange(int first, int last, bool enable) override;
  void AddListEntry(int control, const char* text) override;
  int SelectedListPosition(int control) override;
  std::size_t GetListEntryText(int control, int position, char* buffer,
                               std::size_t capacity) override;
  bool IsVisible(int control) override;
  bool IsEnabled(int control) override;
  void SetPushed(int control, bool pushed) override;
  void SetFocus(int control) override;
  void AttachInput(bool attach) override;
  void SetStatusText(const char* text) override;
  void RepaintWindow() override;
  void RepaintRange(int first, int last) override;
  void ShowMessageBox(const char* title, const char* text, MessageBoxKind kind) override;
  void CloseMainWindow() override;
  void RunAsOneStep(void (*step)(void* context), void* context) override;

 private:
  struct Call {
    void (*run)(void* operation);
    void* operation;
  };

  bool OnInterfaceThread() const { return GetCurrentThreadId() == interfaceThreadId_; }
  // Runs `operation` now on the interface thread, or hands it over and waits.
  template <typename Operation>
  void RunOnInterfaceThread(Operation& operation);
  // Room for one device-list entry when it is read back.
  static constexpr std::size_t kListEntryCapacity = 256;

  static bool IsControl(int control) { return control >= 0 && control < kControlCount; }

  std::atomic<HWND> mainWindow_{nullptr};
  HWND statusBar_ = nullptr;
  HWND handles_[kControlCount] = {};
  DWORD interfaceThreadId_ = 0;
  // Interface thread only: the message boxes up, and whether the window closes.
  int boxesUp_ = 0;
  bool closing_ = false;

  // One handed-over call at a time; the interface thread runs only the call
  // that is registered here, so a stray message with this number does nothing.
  std::mutex handOverMutex_;
  std::atomic<Call*> handedOver_{nullptr};
};
