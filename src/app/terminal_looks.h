// The looks of the controls by the terminal's colour rules, for the
// controls that leave out sets which would not change the screen
// (screen/changed_only_controls.h). A control is looked at as it asks for
// its colours as a static control, which an entry field does while disabled.
#pragma once
#include <cstdint>

#include "app/terminal.h"
#include "screen/changed_only_controls.h"

class TerminalLooks final : public ControlLooks {
 public:
  // `terminal` may still be under construction; it is asked only later.
  explicit TerminalLooks(const Terminal& terminal) : terminal_(terminal) {}
  std::uint64_t LookNow(int control) const override {
    return ColourKey(terminal_.Colours(ColourRequest::Static, control));
  }

 private:
  const Terminal& terminal_;
};
