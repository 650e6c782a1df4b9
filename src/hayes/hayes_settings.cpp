#include "hayes/hayes_settings.h"

#include <cstdio>
#include <cstring>

#include "hayes/hayes_dialler.h"

namespace {

constexpr char kModemValueFormat[] = "Modem%d";

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The commands of a command line, after its "AT": a basic command is a
// letter with its number; '&', '\\', '%' and '*' make the next letter a
// setting of its own (&D2 sets how DTR is taken); S registers are set or
// read (S7=45, S0?); an extended command (+MS=...) runs to ';'.
bool ChangesSettingsOnly(const char* commands) {
  for (const char* c = commands; *c != '\0';) {
    const char letter = Upper(*c);
    if (letter == ' ') {
      ++c;
    } else if (letter == '+') {
      while (*c != '\0' && *c != ';') ++c;
      if (*c == ';') ++c;
    } else if (std::strchr("&\\%*", letter) != nullptr) {
      c += c[1] != '\0' ? 2 : 1;  // the setting's letter
      while (IsDigit(*c)) ++c;
    } else if (letter == 'S') {
      ++c;
      while (IsDigit(*c)) ++c;
      if (*c == '=' || *c == '?') ++c;
      while (IsDigit(*c)) ++c;
    } else if (std::strchr("DAHOZ", letter) != nullptr) {
      return false;  // dials, answers, hangs up, goes online, resets
    } else {
      ++c;
      while (IsDigit(*c)) ++c;
    }
  }
  return true;
}

}  // namespace

bool ModemInitIsUsable(const char* text, char* profile, std::size_t capacity) {
  if (text == nullptr || capacity == 0) return false;
  const std::size_t length = std::strlen(text);
  const bool prefixed = length >= 2 && Upper(text[0]) == 'A' && Upper(text[1]) == 'T';
  if (length == 0 || length + (prefixed ? 0 : 2) >= capacity) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c > 0x7E) return false;
  }
  if (std::strstr(text, "+++") != nullptr) return false;
  if (!ChangesSettingsOnly(prefixed ? text + 2 : text)) return false;
  std::snprintf(profile, capacity, "%s%s", prefixed ? "" : "AT", text);
  return true;
}

void LoadHayesModems(SettingsStore& settings, HayesDialler& dialler) {
  if (settings.OpenKey() != SettingsOutcome::Ok) return;
  for (int k = 0; k < kMaxModems; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, kModemValueFormat, k);
    char port[kHayesPortNameCapacity];
    if (settings.ReadText(name, port, sizeof port, nullptr) == SettingsOutcome::Ok) {
      dialler.AddModem(port);
    }
  }
  // A longer value than a command line is left out, not cut.
  char init[kHayesCommandCapacity];
  if (settings.ReadText(kModemInitValue, init, sizeof init, nullptr) == SettingsOutcome::Ok) {
    dialler.SetModemInit(init);
  }
  settings.CloseKey();
}
