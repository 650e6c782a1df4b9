#include "app/command_line.h"

#include <cstddef>
#include <cstring>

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

// One word of the rest: a quoted word runs to the closing quote (or the end),
// any other to the next blank. Gives the word's text and length, and where
// the scan goes on.
struct Word {
  const char* text;
  std::size_t length;
  const char* next;
};

Word NextWord(const char* p) {
  p = SkipBlanks(p);
  if (*p == '"') {
    const char* end = p + 1;
    while (*end != '\0' && *end != '"') ++end;
    return {p + 1, static_cast<std::size_t>(end - (p + 1)), *end == '"' ? end + 1 : end};
  }
  const char* end = p;
  while (*end != '\0' && !IsBlank(*end)) ++end;
  return {p, static_cast<std::size_t>(end - p), end};
}

// "/name" or "-name", the name (lower case, three or four letters) in any case.
bool IsSwitch(const Word& word, const char* name) {
  const std::size_t length = std::strlen(name);
  if (word.length != length + 1 || (word.text[0] != '/' && word.text[0] != '-')) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = word.text[i + 1];
    if (c != name[i] && c != name[i] - ('a' - 'A')) return false;
  }
  return true;
}

// The PATH after the last "/name PATH" of `rest`, as FindLogSwitch describes.
bool FindPathSwitch(const char* rest, const char* name, char* path, std::size_t capacity) {
  if (path == nullptr || capacity == 0) return false;
  path[0] = '\0';
  if (rest == nullptr) return false;
  bool found = false;
  const char* p = rest;
  while (*SkipBlanks(p) != '\0') {
    const Word word = NextWord(p);
    p = word.next;
    if (!IsSwitch(word, name)) continue;
    const Word value = NextWord(p);
    p = value.next;
    if (value.length == 0) continue;
    const std::size_t length = value.length < capacity - 1 ? value.length : capacity - 1;
    std::memcpy(path, value.text, length);
    path[length] = '\0';
    found = true;
  }
  if (!found) path[0] = '\0';
  return found;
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

bool FindLogSwitch(const char* rest, char* path, std::size_t capacity) {
  return FindPathSwitch(rest, "log", path, capacity);
}

bool FindViewSwitch(const char* rest, char* path, std::size_t capacity) {
  return FindPathSwitch(rest, "view", path, capacity);
}
