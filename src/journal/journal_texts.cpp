/*
 * Puts journal events into words, either written into the caller's buffer or returned as fixed
 * strings. A command's text grows piece by piece through one append helper that carries a running
 * length, so each piece lands after the last and a full buffer drops the rest. The fields of a
 * write are sorted first, then printed with the value read back before the stored one where the
 * two differ. For a closed link, a missing answer outweighs the reason passed with it. No state is
 * kept between calls.
 */
#include "journal/journal_texts.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "panels/write_values.h"
#include "screen/control_indices.h"
#include "screen/control_table.h"
#include "screen/field_labels.h"
#include "screen/texts.h"

namespace {

// Appends with snprintf, never beyond the capacity.
void Append(char* text, std::size_t capacity, std::size_t* length, const char* format, ...) {
  // The last byte is kept for the terminating zero: with a capacity of 8 and a length of 7 nothing
  // more fits. The test also keeps the subtraction below from wrapping.
  if (*length + 1 >= capacity) return;
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsnprintf(text + *length, capacity - *length, format, arguments);
  va_end(arguments);
  // vsnprintf returns the length the whole piece needed, not what it stored, so the sum is capped.
  // With a capacity of 8, a length of 5 and a piece of 10 the length becomes 7, and later calls
  // return at once.
  if (written > 0) *length = std::min(capacity - 1, *length + static_cast<std::size_t>(written));
}

// The fields a write carries, in the order of the window's controls.
int FieldsInWindowOrder(RequestKind kind, int* fields) {
  const int count = FieldsOfWrite(kind, fields, kMaxRequestValues);
  // The field numbers themselves are the sort key, so the order in the journal follows the
  // numbering of the controls.
  std::sort(fields, fields + count);
  return count;
}

// Compares texts, not numbers: "6.2" and "06.20" count as a change. A field without a read-back is
// never unchanged, so it is still named when its earlier value is unknown.
bool Unchanged(const CommandSources& sources, int field) {
  const char* before = sources.ReadBackText(field);
  return before[0] != '\0' && std::strcmp(before, sources.StoredText(field)) == 0;
}

// " PA P2В: 06.00 -> 06.20 сек", the separator first when not the first.
void AppendField(const CommandSources& sources, int field, bool first, char* text,
                 std::size_t capacity, std::size_t* length) {
  char name[96];
  FieldName(field, name, sizeof name);
  // The space comes before the name in both cases: after the caller's heading for the first field,
  // after the separator for a later one.
  Append(text, capacity, length, "%s %s: ", first ? "" : texts::kJournalFieldSeparator, name);
  const char* before = sources.ReadBackText(field);
  // Unchanged is also false for an empty read-back, so that case is tested by itself; otherwise
  // the change mark would stand with no value before it.
  if (before[0] != '\0' && !Unchanged(sources, field)) {
    Append(text, capacity, length, "%s%s", before, texts::kJournalValueChange);
  }
  const char* unit = FieldUnit(field);
  // Without a unit the shorter format ignores the last argument, which printf allows, and no
  // trailing space is left.
  Append(text, capacity, length, unit[0] != '\0' ? "%s %s" : "%s", sources.StoredText(field), unit);
}

// Every field the write carries.
void AppendAllFields(RequestKind kind, const CommandSources& sources, char* text,
                     std::size_t capacity, std::size_t* length) {
  int fields[kMaxRequestValues];
  const int count = FieldsInWindowOrder(kind, fields);
  for (int i = 0; i < count; ++i) AppendField(sources, fields[i], i == 0, text, capacity, length);
}

// The fields whose value changes (or was never read), then a word for the rest.
void AppendChangedFields(RequestKind kind, const CommandSources& sources, char* text,
                         std::size_t capacity, std::size_t* length) {
  int fields[kMaxRequestValues];
  const int count = FieldsInWindowOrder(kind, fields);
  int named = 0;
  for (int i = 0; i < count; ++i) {
    if (Unchanged(sources, fields[i])) continue;
    // The separator depends on the fields printed so far, not on the loop index: if field 0 is
    // skipped, field 1 is still written as the first.
    AppendField(sources, fields[i], named == 0, text, capacity, length);
    ++named;
  }
  // With 5 fields, none named gives the nothing-changed text, 2 named adds the words for the
  // others, and 5 named adds neither.
  if (named == 0) {
    Append(text, capacity, length, " %s", texts::kJournalNothingChanged);
  } else if (named < count) {
    Append(text, capacity, length, "%s %s", texts::kJournalFieldSeparator,
           texts::kJournalOthersUnchanged);
  }
}

}  // namespace

void FormatCommandText(RequestKind kind, std::uint8_t firstArgument, std::uint8_t secondArgument,
                       const CommandSources& sources, char* text, std::size_t capacity) {
  if (capacity == 0) return;
  // Emptied before the switch, because the read kinds and RemoteConnect return without appending
  // and must leave an empty text.
  text[0] = '\0';
  std::size_t length = 0;
  switch (kind) {
    case RequestKind::WritePaRefs:
    case RequestKind::WriteQaRefs:
    case RequestKind::WriteQmRefs:
      Append(text, capacity, &length, "%s", texts::kJournalSetpoints);
      AppendAllFields(kind, sources, text, capacity, &length);
      return;
    case RequestKind::WriteRegime: {
      // The names are used at indices 1 to 5; any other code, 0 included, takes the unknown text
      // instead of indexing the table. The code itself goes to the format either way.
      const char* name = firstArgument >= 1 && firstArgument <= 5
                             ? texts::kJournalModeCommandNames[firstArgument]
                             : texts::kJournalUnknownMode;
      Append(text, capacity, &length, texts::kJournalModeCommandFormat, name,
             static_cast<unsigned>(firstArgument));
      return;
    }
    case RequestKind::SvrlStepUp:
      Append(text, capacity, &length, "%s", texts::kJournalStepUp);
      return;
    case RequestKind::SvrlStepDown:
      Append(text, capacity, &length, "%s", texts::kJournalStepDown);
      return;
    case RequestKind::WriteValve:
      Append(text, capacity, &length, texts::kJournalValveFormat,
             static_cast<unsigned>(firstArgument),
             secondArgument != 0 ? texts::kJournalValveOn : texts::kJournalValveOff);
      return;
    case RequestKind::WriteParameters:
      Append(text, capacity, &length, "%s", texts::kJournalParameters);
      // Setpoints and filter settings name each field they carry, changed or not; parameters name
      // just the changed ones and sum up the rest.
      AppendChangedFields(kind, sources, text, capacity, &length);
      return;
    case RequestKind::WriteFilterSettings:
      Append(text, capacity, &length, "%s", texts::kJournalFilterSettings);
      AppendAllFields(kind, sources, text, capacity, &length);
      return;
    case RequestKind::WriteFilterSwitch:
      Append(text, capacity, &length, texts::kJournalFilterFormat,
             firstArgument != 0 ? texts::kJournalFilterOn : texts::kJournalFilterOff);
      return;
    case RequestKind::RemoteConnect:
    case RequestKind::ReadMeasurements:
    case RequestKind::ReadRefs:
    case RequestKind::ReadPowerStatus:
    case RequestKind::ReadParameters:
    case RequestKind::ReadFilterSettings:
      return;
  }
}

const char* LinkCloseText(LinkCloseReason reason, bool noAnswer) {
  if (noAnswer) return texts::kJournalClosedNoAnswer;
  switch (reason) {
    case LinkCloseReason::ProgramEnd:
      return texts::kJournalClosedAtEnd;
    case LinkCloseReason::LineDropped:
      return texts::kJournalClosedByLine;
    // Leaves the switch for the common return, which also gives a valid text for a value outside
    // the enum.
    case LinkCloseReason::Operator:
      break;
  }
  return texts::kJournalClosedByOperator;
}

// Keeps the precedence of LinkCloseText, but an unanswered request and a dropped line both become
// LinkLost here, although their link texts differ. RemoteButton and NewAddress never come from a
// link's close.
SessionEndReason SessionEndOfClose(LinkCloseReason reason, bool noAnswer) {
  if (noAnswer) return SessionEndReason::LinkLost;
  switch (reason) {
    case LinkCloseReason::ProgramEnd:
      return SessionEndReason::ProgramEnd;
    case LinkCloseReason::LineDropped:
      return SessionEndReason::LinkLost;
    case LinkCloseReason::Operator:
      break;
  }
  return SessionEndReason::Operator;
}

void FormatSessionEnd(SessionEndReason reason, const char* address, char* text,
                      std::size_t capacity) {
  // The reason is worded here first and then set into the session-ended format. A long address is
  // therefore cut to fit these 96 bytes even when `text` has more room.
  char why[96];
  switch (reason) {
    case SessionEndReason::Operator:
      std::snprintf(why, sizeof why, "%s", texts::kJournalClosedByOperator);
      break;
    case SessionEndReason::RemoteButton:
      // The button's caption comes from the control table, so the journal follows the window when
      // the caption changes.
      std::snprintf(why, sizeof why, texts::kJournalSessionButtonFormat,
                    ControlTableRow(ctl::kRemoteButton).text);
      break;
    case SessionEndReason::NewAddress:
      std::snprintf(why, sizeof why, texts::kJournalSessionNewAddressFormat,
                    address != nullptr ? address : "");
      break;
    case SessionEndReason::LinkLost:
      std::snprintf(why, sizeof why, "%s", texts::kJournalSessionLinkLost);
      break;
    case SessionEndReason::ProgramEnd:
      std::snprintf(why, sizeof why, "%s", texts::kJournalClosedAtEnd);
      break;
  }
  std::snprintf(text, capacity, texts::kJournalSessionEndedFormat, why);
}

void FormatLinkOpened(const char* port, char* text, std::size_t capacity) {
  std::snprintf(text, capacity, texts::kJournalLinkOpenedFormat, port);
}

void FormatModemLinkOpened(const ModemCall& call, char* text, std::size_t capacity) {
  const char* modem = call.modem != nullptr ? call.modem : "";
  const char* number = call.number != nullptr ? call.number : "";
  // A rate of 0 means the connect named none, so a format without a rate is used rather than
  // showing 0 as a speed.
  if (call.rate != 0) {
    std::snprintf(text, capacity, texts::kJournalModemLinkOpenedFormat, modem, number,
                  static_cast<unsigned>(call.rate));
  } else {
    std::snprintf(text, capacity, texts::kJournalModemLinkNoRateFormat, modem, number);
  }
}

void FormatReadBackRefused(int field, const char* shown, bool number, char* text,
                           std::size_t capacity) {
  char name[96];
  FieldName(field, name, sizeof name);
  // Both formats receive the same arguments, so each must take the name first and the shown text
  // second.
  std::snprintf(
      text, capacity,
      number ? texts::kJournalReadBackOutOfRangeFormat : texts::kJournalReadBackNotNumberFormat,
      name, shown);
}

// Code 0 is a mode of its own here, unlike in FormatCommandText, where the named codes start at 1.
// Codes 6 to 255 give the unknown text.
const char* ReportedModeName(std::uint8_t code) {
  switch (code) {
    case 0:
      return texts::kModeControllerManual;
    case 1:
      return texts::kModeManual;
    case 2:
      return texts::kJournalModeStep;
    case 3:
      return texts::kModePressure;
    case 4:
      return texts::kModeFlow;
    case 5:
      return texts::kModeFlowLimit;
    default:
      return texts::kJournalUnknownMode;
  }
}
