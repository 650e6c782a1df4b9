#include "connection/settings_store.h"

#include <cstring>

const char* SettingsOutcomeName(SettingsOutcome outcome) {
  switch (outcome) {
    case SettingsOutcome::Ok:
      return "ok";
    case SettingsOutcome::Missing:
      return "missing";
    case SettingsOutcome::TooLong:
      return "too long";
    case SettingsOutcome::AccessDenied:
      return "access denied";
    case SettingsOutcome::Failed:
      return "failed";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

SettingsOutcome SettingsStore::ReadText(const char* name, char* text, std::size_t capacity,
                                        std::size_t* length) {
  std::size_t ignored = 0;
  if (length == nullptr) length = &ignored;
  *length = 0;
  if (text == nullptr || capacity == 0) return SettingsOutcome::Failed;
  text[0] = '\0';
  SettingsType type = SettingsType::Other;
  std::size_t delivered = 0;
  // One byte is kept for the zero that ends the text.
  const SettingsOutcome outcome =
      Read(name, reinterpret_cast<std::uint8_t*>(text), capacity - 1, &delivered, &type, true);
  if (outcome != SettingsOutcome::Ok && outcome != SettingsOutcome::TooLong) {
    text[0] = '\0';
    return outcome;
  }
  if (type != SettingsType::String && type != SettingsType::ExpandableString) {
    text[0] = '\0';  // none of its bytes are taken
    WrongTypeRefused(name);
    return SettingsOutcome::Missing;
  }
  if (delivered > capacity - 1) delivered = capacity - 1;
  text[delivered] = '\0';
  *length = std::strlen(text);
  // A text that ends within what was delivered is whole, whatever follows it.
  return *length < delivered ? SettingsOutcome::Ok : outcome;
}
