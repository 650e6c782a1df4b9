/*
 * Compares what a range of entry fields shows with what is stored for them, and stops at the first
 * mismatch. The stop writes that field's name into the status bar, so a caller gets one complaint
 * per call and can simply return on false.
 */
#include "panels/send_check.h"

#include <cstdio>
#include <cstring>

#include "panels/entry_masks.h"
#include "screen/control_table.h"
#include "screen/field_labels.h"
#include "screen/texts.h"

namespace {

// One more than any StoredText, so that a longer shown text never compares equal.
constexpr std::size_t kShownTextCapacity = kStoredTextCapacity + 1;

bool ShowsItsStoredText(CommandContext& context, int field) {
  const char* stored = context.sources.StoredText(field);
  // Two empty texts would compare equal, so an empty stored text is refused before the comparison.
  if (stored[0] == '\0') return false;
  char shown[kShownTextCapacity];
  context.controls.GetText(field, shown, sizeof shown);
  return std::strcmp(shown, stored) == 0;
}

void AskForValue(Controls& controls, int field) {
  char name[96];
  FieldName(field, name, sizeof name);
  char text[sizeof texts::kFieldNeedsValueFormat + sizeof name];
  std::snprintf(text, sizeof text, texts::kFieldNeedsValueFormat, name);
  controls.SetStatusText(text);
}

}  // namespace

bool FieldsSendable(CommandContext& context, int first, int last) {
  for (int field = first; field <= last; ++field) {
    if (!IsNumericEntryField(field) || ShowsItsStoredText(context, field)) continue;
    AskForValue(context.controls, field);
    return false;
  }
  return true;
}
