// A Controls that passes every call on to another Controls, except a text set
// that cannot change what the screen shows: the same text set again into a
// control that nothing has touched since, while its colours are those it was
// last painted in whole. Such a set would only make the control paint itself
// once more with the same pixels; left out, it costs nothing.
//
// What counts as untouched: a static control or a button, which the operator
// cannot write into, between two sets; an entry field only while it stays
// disabled (it then takes no typing and no caret), with no caret placed and
// no focus given since the set. The shell reports each paint of a control
// with its colours (Painted); a control that has not painted whole since its
// colours were last decided is always set.
//
// All its state belongs to the interface thread: each decision runs there as
// one step with the set it lets through, so a caller on another thread still
// waits once per call.
#pragma once
#include <cstddef>
#include <cstdint>

#include "screen/controls.h"

// The colours a control would paint in if it painted now, as one number:
// equal numbers, equal colours.
class ControlLooks {
 public:
  virtual ~ControlLooks() = default;
  virtual std::uint64_t LookNow(int control) const = 0;
};

class ChangedOnlyControls final : public Controls {
 public:
  // The longest text that is remembered; a longer one is always set.
  static constexpr std::size_t kRememberedTextCapacity = 64;

  ChangedOnlyControls(Controls& inner, const ControlLooks& looks);
  ChangedOnlyControls(const ChangedOnlyControls&) = delete;
  ChangedOnlyControls& operator=(const ChangedOnlyControls&) = delete;

  // Interface thread, from the shell's answer to a control's colour request
  // while it paints: the look it paints in, and whether the paint covers the
  // whole control (a partial paint leaves parts in older colours).
  void Painted(int control, std::uint64_t look, bool whole);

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
  using Controls::RunAsOneStep;

 private:
  struct Remembered {
    bool textKnown = false;  // `text` is the last set and nothing touched the control since
    bool lookKnown = false;  // `look` is that of the last paint, which was whole
    bool disabled = false;   // an entry field disabled by the last EnableRange over it
    bool hidden = false;     // hidden by the last ShowRange over it
    std::uint64_t look = 0;
    char text[kRememberedTextCapacity] = {};
  };

  // Interface thread: whether setting `text` now would change nothing seen.
  bool Unchanged(int control, const char* text) const;
  // Interface thread: `text` is the control's last set; false when it is
  // too long to remember.
  void Remember(int control, const char* text);
  void Forget(int control);
  static bool IsControl(int control) { return control >= 0 && control < kControlCount; }

  Controls& inner_;
  const ControlLooks& looks_;
  Remembered remembered_[kControlCount];
};
