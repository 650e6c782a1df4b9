#include "app/command_line.h"

#include <cstddef>

#include "app/command_arguments.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// A switch as a short argument: its text cut to the longest switch name,
// and its whole length.
struct Switch {
  char text[8];
  std::size_t length;
};

// The argument equals `name` whatever the case of its letters.
bool Is(const Switch& argument, const char* name) {
  std::size_t i = 0;
  for (; i < argument.length && name[i] != '\0'; ++i) {
    const char c = argument.text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != name[i]) return false;
  }
  return i == argument.length && name[i] == '\0';
}

bool NextSwitch(const char** rest, Switch* argument) {
  return NextArgument(rest, argument->text, sizeof argument->text, &argument->length);
}

// "/name" or "-name" in any case.
bool IsSwitchNamed(const Switch& argument, const char* slashName, const char* dashName) {
  return Is(argument, slashName) || Is(argument, dashName);
}

bool IsLogSwitch(const Switch& argument) {
  return IsSwitchNamed(argument, "/log", "-log");
}
bool IsViewSwitch(const Switch& argument) {
  return IsSwitchNamed(argument, "/view", "-view");
}

// The PATH after the last "/name PATH" of `rest`, as FindLogSwitch describes.
bool FindPathSwitch(const char* rest, bool (*isSwitch)(const Switch&), char* path,
                    std::size_t capacity) {
  if (path == nullptr || capacity == 0) return false;
  path[0] = '\0';
  if (rest == nullptr) return false;
  bool found = false;
  Switch argument;
  while (NextSwitch(&rest, &argument)) {
    if (!isSwitch(argument)) continue;
    // An empty path leaves an earlier one standing.
    const char* value = rest;
    std::size_t length = 0;
    if (!NextArgument(&rest, nullptr, 0, &length) || length == 0) continue;
    NextArgument(&value, path, capacity, &length);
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
  Switch argument;
  while (NextSwitch(&rest, &argument)) {
    if (Is(argument, "/hayes")) choice = TelephonyChoice::Hayes;
    if (Is(argument, "/tapi")) choice = TelephonyChoice::Tapi;
    // A file's name is no switch, whatever it reads.
    if (IsLogSwitch(argument) || IsViewSwitch(argument)) NextArgument(&rest, nullptr, 0, nullptr);
  }
  return choice;
}

bool FindLogSwitch(const char* rest, char* path, std::size_t capacity) {
  return FindPathSwitch(rest, IsLogSwitch, path, capacity);
}

bool FindViewSwitch(const char* rest, char* path, std::size_t capacity) {
  return FindPathSwitch(rest, IsViewSwitch, path, capacity);
}

CommandLineChoices ReadCommandLine(const char* rest) {
  CommandLineChoices choices;
  choices.telephony = TelephonyFromCommandLine(rest);
  char path[kSwitchPathCapacity];
  if (FindLogSwitch(rest, path, sizeof path)) choices.logPath = path;
  if (FindViewSwitch(rest, path, sizeof path)) choices.viewPath = path;
  return choices;
}
