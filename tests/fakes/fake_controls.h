// An in-memory model of the 142 controls of the main window, built from the
// ControlTable. Like the platform it reports every text change of an entry
// field (EN_UPDATE) to a handler, synchronously, also for texts the program
// sets. It keeps an ordered log of the operations that change something, the
// status bar text and the message boxes. Calls from several threads are
// carried out one at a time, as the interface thread would; the handler runs
// outside the fake's lock, so it may call back into the fake.
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "screen/controls.h"

struct FakeMessageBox {
  std::string title;
  std::string text;
  MessageBoxKind kind;
};

class FakeControls final : public Controls {
 public:
  FakeControls();

  // The receiver of EN_UPDATE (the terminal's OnFieldUpdate).
  void SetFieldUpdateHandler(std::function<void(int)> handler);

  // Controls.
  // Like the platform, puts the field's caret before its first character.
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
  // From a thread other than the one that created the fake, the focus moves
  // only while that thread's input is attached; else "focus-refused" is logged.
  void SetFocus(int control) override;
  void AttachInput(bool attach) override;
  void SetStatusText(const char* text) override;
  void RepaintWindow() override;
  // Logged as "repaint 50..57".
  void RepaintRange(int first, int last) override;
  void ShowMessageBox(const char* title, const char* text, MessageBoxKind kind) override;
  void CloseMainWindow() override;  // logged as "close-window"
  // Runs the step at once; while it runs, its thread counts as the interface
  // thread (the focus moves without an attached input).
  void RunAsOneStep(void (*step)(void* context), void* context) override;

  // The operator: types characters one by one into an entry field at its
  // caret (typed letters become capitals in an upper-case field; the field's
  // text limit refuses characters beyond it), each reported like the platform
  // does. The caret is at the end after Erase and Paste, at the start after
  // the program has set the text, wherever PlaceCaretAtEnd put it.
  void Type(int control, const std::string& characters);
  // Selects the whole text of an entry field and deletes it.
  void Erase(int control);
  // Selects the whole text of an entry field and pastes `text` over it: the
  // text up to its first zero byte, cut at the field's limit, reported once.
  void Paste(int control, const std::string& text);
  // Chooses a device-list entry (the caller then reports the selection).
  void SelectListEntry(int control, int position);

  // Runs while a message box is up, on the thread that shows it, outside
  // the fake's lock: what the test does while the operator reads the box.
  std::function<void()> whileBoxUp;

  // What a test looks at.
  std::string Text(int control) const;
  bool Visible(int control) const;
  bool Enabled(int control) const;
  bool Pushed(int control) const;
  int Focus() const;  // -1 for none
  std::string StatusText() const;
  std::vector<std::string> ListEntries(int control) const;
  std::vector<FakeMessageBox> MessageBoxes() const;
  // Entries such as "text 77 Установить соединение", "show 78..141 off",
  // "enable 35..64 off", "pushed 75 on", "focus 77", "attach on", "status ",
  // "repaint", "list-add 127 COM1", "box APPLICATION ERROR|...".
  std::vector<std::string> Log() const;
  void ClearLog();
  // How many times another thread had to wait for the interface thread: one
  // per call made outside a step, one per step.
  int CrossThreadCalls() const;

 private:
  struct Control {
    std::string text;
    std::size_t caret = 0;
    bool visible = true;
    bool enabled = true;
    bool pushed = false;
    std::vector<std::string> entries;
    int selection = -1;
  };

  void Append(std::string entry);  // with mutex_ held
  bool OnInterfaceThread() const;  // with mutex_ held
  void CountCall();                // with mutex_ held
  void ReportUpdate(int control);  // without mutex_ held
  static bool IsControl(int control) { return control >= 0 && control < kControlCount; }

  mutable std::mutex mutex_;
  Control controls_[kControlCount];
  int focus_ = -1;
  std::string status_;
  std::vector<std::string> log_;
  std::vector<FakeMessageBox> boxes_;
  std::thread::id interfaceThread_ = std::this_thread::get_id();
  bool inputAttached_ = false;
  std::thread::id stepThread_;  // the thread running a step, if any
  int crossThreadCalls_ = 0;
  std::function<void(int)> fieldUpdate_;
};
