#include "app/command_line.h"

#include <cstddef>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// The word at `p`, `length` characters, equals `word` whatever the case.
bool IsWord(const char* p, std::size_t length, const char* word) {
  std::size_t i = 0;
  for (; i < length && word[i] != '\0'; ++i) {
    const char c = (p[i] >= 'A' && p[i] <= 'Z') ? static_cast<char>(p[i] - 'A' + 'a') : p[i];
    if (c != word[i]) return false;
  }
  return i == length && word[i] == '\0';
}

}  // namespace

const char* CommandLineRest(const char* commandLine) {
  if (commandLine == nullptr) return "";
  const char* p = commandLine;
  if (*p == '"') {
    const char* closing = p + 1;
    while (*closing != '\0' && *closing != '"') ++closing;
    if (*closing == '\0') return commandLine;
    return SkipBlanks(closing + 1);
  }
  while (*p != '\0' && !IsBlank(*p)) ++p;
  return SkipBlanks(p);
}

TelephonyChoice TelephonyFromCommandLine(const char* rest) {
  TelephonyChoice choice = TelephonyChoice::Default;
  if (rest == nullptr) return choice;
  const char* p = SkipBlanks(rest);
  while (*p != '\0') {
    const char* end = p;
    while (*end != '\0' && !IsBlank(*end)) ++end;
    const auto length = static_cast<std::size_t>(end - p);
    if (IsWord(p, length, "/hayes")) choice = TelephonyChoice::Hayes;
    if (IsWord(p, length, "/tapi")) choice = TelephonyChoice::Tapi;
    p = SkipBlanks(end);
  }
  return choice;
}
