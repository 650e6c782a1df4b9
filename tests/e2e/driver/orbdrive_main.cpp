// orbdrive: drives the running terminal from outside, like an operator.
//   orbdrive.exe                 one command per line on stdin, one JSON answer per line
//   orbdrive.exe COMMAND ARGS    one command, its answer, exit code 0 when it succeeded
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <string>

#include "driver_commands.h"
#include "win32/dpi_win32.h"

namespace {

void WriteLine(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

std::string ToUtf8(const wchar_t* wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return std::string();
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], length, nullptr, nullptr);
  text.resize(static_cast<std::size_t>(length - 1));
  return text;
}

// The command given on the command line, its words joined by single blanks.
std::string CommandFromArguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::string command;
  for (int i = 1; arguments != nullptr && i < count; ++i) {
    if (i > 1) command += ' ';
    command += ToUtf8(arguments[i]);
  }
  if (arguments != nullptr) LocalFree(arguments);
  return command;
}

// Lines from stdin without their line ends; false at its end.
class LineReader {
 public:
  bool Next(std::string& line) {
    for (;;) {
      const std::size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
      char chunk[4096];
      DWORD got = 0;
      if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), chunk, sizeof chunk, &got, nullptr) ||
          got == 0) {
        if (pending_.empty()) return false;
        line.swap(pending_);
        pending_.clear();
        return true;
      }
      pending_.append(chunk, got);
    }
  }

 private:
  std::string pending_;
};

bool Succeeded(const std::string& answer) {
  return answer.rfind("{\"ok\":true", 0) == 0;
}

}  // namespace

int main() {
  // Coordinates and fonts of the program's windows as they are, unscaled.
  DeclareDpiAwareness();
  DriverCommands commands;
  bool quit = false;
  const std::string command = CommandFromArguments();
  if (!command.empty()) {
    const std::string answer = commands.Execute(command, quit);
    WriteLine(answer);
    return Succeeded(answer) ? 0 : 1;
  }
  LineReader reader;
  std::string line;
  while (!quit && reader.Next(line)) {
    if (line.empty()) continue;
    WriteLine(commands.Execute(line, quit));
  }
  return 0;
}
