// commandlinecheck.exe: the table of command lines that the unit test holds
// against the program's own splitter, held here against Windows' own
// CommandLineToArgvW, and the splitter against it on the same lines. Prints
// each disagreement; exits 1 when there is one.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_arguments.h"
#include "unit/app/command_argument_cases.h"

namespace {

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; *text != L'\0'; ++text) out += static_cast<char>(*text);  // the table is ASCII
  return out;
}

// The arguments after the program name, as Windows splits `line`.
bool WindowsSplit(const char* line, std::string* joined, int* count) {
  std::wstring wide = L"orb.exe ";
  for (const char* p = line; *p != '\0'; ++p) wide += static_cast<wchar_t>(*p);
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(wide.c_str(), &argc);
  if (argv == nullptr) return false;
  for (int i = 1; i < argc; ++i) *joined += "[" + Narrow(argv[i]) + "]";
  *count = argc - 1;
  LocalFree(argv);
  return true;
}

std::string OwnSplit(const char* line, int* count) {
  std::string joined;
  char text[128];
  std::size_t length = 0;
  *count = 0;
  while (NextArgument(&line, text, sizeof text, &length)) {
    joined += std::string("[") + text + "]";
    ++*count;
  }
  return joined;
}

std::string TableSplit(const CommandArgumentCase& c, int* count) {
  std::string joined;
  *count = 0;
  for (const char* argument : c.arguments) {
    if (argument == nullptr) break;
    joined += std::string("[") + argument + "]";
    ++*count;
  }
  return joined;
}

}  // namespace

int main() {
  int failures = 0;
  for (const auto& c : kCommandArgumentCases) {
    std::string windows;
    int windowsCount = 0;
    int ownCount = 0;
    int tableCount = 0;
    if (!WindowsSplit(c.line, &windows, &windowsCount)) {
      std::printf("FAILED <%s>: CommandLineToArgvW failed\n", c.line);
      ++failures;
      continue;
    }
    const std::string own = OwnSplit(c.line, &ownCount);
    const std::string table = TableSplit(c, &tableCount);
    const bool agree = own == windows && ownCount == windowsCount && table == windows &&
                       tableCount == windowsCount;
    std::printf("%s <%s>: windows %s own %s table %s\n", agree ? "ok    " : "FAILED", c.line,
                windows.c_str(), own.c_str(), table.c_str());
    if (!agree) ++failures;
  }
  std::printf("commandlinecheck: %d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
