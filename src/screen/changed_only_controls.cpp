/*
 * Filters text sets on their way to inner_, dropping one when the memory kept for the control
 * shows that it would change nothing. SetText asks Unchanged, which weighs the last text, the
 * hidden and disabled flags and the look reported through Painted; a set that passes is
 * remembered, then forwarded. Caret, focus, show and enable calls update the memory before they
 * are forwarded, and the remaining calls go straight through.
 */
#include "screen/changed_only_controls.h"

#include <cstring>

#include "screen/control_table.h"

namespace {

// The operator cannot write into a static control or a button; the device
// list is never left out.
bool HoldsOnlySetTexts(int control) {
  const ControlClass controlClass = ControlTableRow(control).controlClass;
  return controlClass == ControlClass::Static || controlClass == ControlClass::Button;
}

}  // namespace

ChangedOnlyControls::ChangedOnlyControls(Controls& inner, const ControlLooks& looks)
    : inner_(inner), looks_(looks) {}

void ChangedOnlyControls::Painted(int control, std::uint64_t look, bool whole) {
  if (!IsControl(control)) return;
  Remembered& remembered = remembered_[control];
  // After a partial paint the stored look is not trusted, so the same text is set again unless the
  // control is hidden.
  remembered.lookKnown = whole;
  remembered.look = look;
}

bool ChangedOnlyControls::Unchanged(int control, const char* text) const {
  const Remembered& remembered = remembered_[control];
  if (!remembered.textKnown) return false;
  if (!HoldsOnlySetTexts(control) && !(IsEntryField(control) && remembered.disabled)) return false;
  if (std::strcmp(remembered.text, text) != 0) return false;
  // Colours do not matter while hidden: ShowRange clears lookKnown on showing, so from then on a
  // set is dropped only after a new whole paint.
  if (remembered.hidden) return true;
  return remembered.lookKnown && looks_.LookNow(control) == remembered.look;
}

void ChangedOnlyControls::Remember(int control, const char* text) {
  Remembered& remembered = remembered_[control];
  const std::size_t length = std::strlen(text);
  // The terminator must fit too: 63 characters fill all 64 bytes, while 64 characters turn
  // textKnown false, so that the older text left in the buffer cannot match.
  remembered.textKnown = length < sizeof remembered.text;
  if (remembered.textKnown) std::memcpy(remembered.text, text, length + 1);
}

void ChangedOnlyControls::Forget(int control) {
  if (IsControl(control)) remembered_[control].textKnown = false;
}

void ChangedOnlyControls::SetText(int control, const char* text) {
  // remembered_ has no entry for such an index and strcmp needs a text, so the call bypasses the
  // memory.
  if (!IsControl(control) || text == nullptr) {
    inner_.SetText(control, text);
    return;
  }
  auto step = [&] {
    if (Unchanged(control, text)) return;
    // Before the set: the check that an entry field's new text runs may set
    // the field again, and its set is then the last.
    Remember(control, text);
    inner_.SetText(control, text);
  };
  // The step captures the arguments by reference, which holds because the caller waits until it
  // has run.
  inner_.RunAsOneStep(step);
}

void ChangedOnlyControls::PlaceCaretAtEnd(int control) {
  auto step = [&] {
    Forget(control);
    inner_.PlaceCaretAtEnd(control);
  };
  inner_.RunAsOneStep(step);
}

std::size_t ChangedOnlyControls::GetText(int control, char* buffer, std::size_t capacity) {
  return inner_.GetText(control, buffer, capacity);
}

void ChangedOnlyControls::ShowRange(int first, int last, bool show) {
  auto step = [&] {
    for (int i = first; i <= last; ++i) {
      if (!IsControl(i)) continue;
      remembered_[i].hidden = !show;
      // Shown, it paints afresh.
      if (show) remembered_[i].lookKnown = false;
    }
    inner_.ShowRange(first, last, show);
  };
  inner_.RunAsOneStep(step);
}

void ChangedOnlyControls::EnableRange(int first, int last, bool enable) {
  auto step = [&] {
    for (int i = first; i <= last; ++i) {
      if (!IsControl(i) || !IsEntryField(i)) continue;
      // A field remembers only texts set while it stays disabled.
      remembered_[i].disabled = !enable;
      // Cleared in both directions: if "12.50" is set, the field enabled, "13.00" typed and the
      // field disabled again, a new set of "12.50" must still go through.
      remembered_[i].textKnown = false;
    }
    inner_.EnableRange(first, last, enable);
  };
  inner_.RunAsOneStep(step);
}

void ChangedOnlyControls::AddListEntry(int control, const char* text) {
  inner_.AddListEntry(control, text);
}

int ChangedOnlyControls::SelectedListPosition(int control) {
  return inner_.SelectedListPosition(control);
}

std::size_t ChangedOnlyControls::GetListEntryText(int control, int position, char* buffer,
                                                  std::size_t capacity) {
  return inner_.GetListEntryText(control, position, buffer, capacity);
}

bool ChangedOnlyControls::IsVisible(int control) {
  return inner_.IsVisible(control);
}

bool ChangedOnlyControls::IsEnabled(int control) {
  return inner_.IsEnabled(control);
}

void ChangedOnlyControls::SetPushed(int control, bool pushed) {
  inner_.SetPushed(control, pushed);
}

void ChangedOnlyControls::SetFocus(int control) {
  // The focus changes a button's look by a paint of its own; an entry field
  // with the focus may take a caret.
  if (IsControl(control) && IsEntryField(control)) {
    // Forgetting is a step because the memory belongs to the interface thread; the focus call
    // follows outside that step.
    auto forget = [&] { Forget(control); };
    inner_.RunAsOneStep(forget);
  }
  inner_.SetFocus(control);
}

void ChangedOnlyControls::AttachInput(bool attach) {
  inner_.AttachInput(attach);
}

void ChangedOnlyControls::SetStatusText(const char* text) {
  inner_.SetStatusText(text);
}

void ChangedOnlyControls::RepaintWindow() {
  inner_.RepaintWindow();
}

void ChangedOnlyControls::RepaintRange(int first, int last) {
  inner_.RepaintRange(first, last);
}

void ChangedOnlyControls::ShowMessageBox(const char* title, const char* text, MessageBoxKind kind) {
  inner_.ShowMessageBox(title, text, kind);
}

void ChangedOnlyControls::CloseMainWindow() {
  inner_.CloseMainWindow();
}

// Calls that the caller's step makes on this object are still filtered, their own steps nesting
// inside it.
void ChangedOnlyControls::RunAsOneStep(void (*step)(void* context), void* context) {
  inner_.RunAsOneStep(step, context);
}
