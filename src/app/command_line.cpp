#include "app/command_line.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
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
