// The controls seam: the 142 child controls of the main window by index, the
// status bar, message boxes and repaints. Win32: controls_win32.cpp (window
// handles; calls from the poll thread are carried out by the interface thread
// while the poll thread waits). Host: tests/fakes/fake_controls.h.
#pragma once
#include <cstddef>

constexpr int kControlCount = 142;

enum class MessageBoxKind { Error, Information };

class Controls {
 public:
  virtual ~Controls() = default;

  // Setting an entry field's text puts its caret before the first character.
  virtual void SetText(int control, const char* text) = 0;
  // Puts an entry field's caret after its last character.
  virtual void PlaceCaretAtEnd(int control) = 0;
  // Copies the control's text, zero-terminated and cut to capacity - 1
  // characters; gives the length copied.
  virtual std::size_t GetText(int control, char* buffer, std::size_t capacity) = 0;

  // Ranges are inclusive and switched in increasing order.
  virtual void ShowRange(int first, int last, bool show) = 0;
  virtual void EnableRange(int first, int last, bool enable) = 0;
  void Show(int control, bool show) { ShowRange(control, control, show); }
  void Enable(int control, bool enable) { EnableRange(control, control, enable); }

  // The device list (a combo box that does not sort): appends an entry; the
  // selected position, -1 for none; the text of entry `position`, cut to
  // capacity - 1 characters and zero-terminated, giving the length copied (0
  // for a position that does not exist).
  virtual void AddListEntry(int control, const char* text) = 0;
  virtual int SelectedListPosition(int control) = 0;
  virtual std::size_t GetListEntryText(int control, int position, char* buffer,
                                       std::size_t capacity) = 0;

  virtual bool IsVisible(int control) = 0;
  virtual bool IsEnabled(int control) = 0;

  // The pushed-in (true) or normal look of a push button.
  virtual void SetPushed(int control, bool pushed) = 0;
  // Gives the keyboard focus. A caller on the poll thread attaches its input
  // to the interface thread's around it (AttachInput).
  virtual void SetFocus(int control) = 0;
  virtual void AttachInput(bool attach) = 0;

  virtual void SetStatusText(const char* text) = 0;
  virtual void RepaintWindow() = 0;
  // Repaints controls `first` to `last` now, whatever they show: their
  // colours follow the colour rules of now, their texts stay.
  virtual void RepaintRange(int first, int last) = 0;
  virtual void ShowMessageBox(const char* title, const char* text, MessageBoxKind kind) = 0;
  // Closes the main window, which ends the program (after a fatal error box).
  virtual void CloseMainWindow() = 0;

  // Runs step(context) on the interface thread as one step, in order with the
  // other calls: a caller on the poll thread waits once for all the changes
  // the step makes, instead of once per change. Inside the step the calls
  // are the interface thread's own.
  virtual void RunAsOneStep(void (*step)(void* context), void* context) = 0;
  template <typename Step>
  void RunAsOneStep(Step& step) {
    RunAsOneStep([](void* context) { (*static_cast<Step*>(context))(); }, &step);
  }
};
