// The command line of the program: the program name is split off; the rest
// carries which telephony to use and the file of the diagnostic line log;
// everything else in it is accepted and ignored. The rest is split into
// arguments by Windows' rules (app/command_arguments.h), so a quoted
// argument is never taken for a switch.
#pragma once
#include <cstddef>
#include <string>

// The part of `commandLine` after the program name and the blanks that follow
// it. A quoted name runs to the next double quote; a line whose opening quote
// is never closed is all rest, quote included. An unquoted name runs to the
// first blank. A null line gives an empty rest. Never reads past the zero byte.
const char* CommandLineRest(const char* commandLine);

// The telephony the rest of the command line asks for: the argument "/hayes"
// (the program's own modem layer) or "/tapi" (the system's telephony), in
// any case; any other argument, and the path after a log switch, is
// ignored. The last of them counts.
enum class TelephonyChoice { Default, Hayes, Tapi };
TelephonyChoice TelephonyFromCommandLine(const char* rest);

// The line log switch in `rest`: "/log PATH" or "-log PATH", the switch in any
// case, a PATH with blanks in double quotes. Copies PATH, cut to capacity - 1
// characters, into `path` and gives true; false when the switch is absent or
// has no path (`path` is then empty). The last switch counts.
bool FindLogSwitch(const char* rest, char* path, std::size_t capacity);

// The record to open in the trend window at start: "/view FILE" or
// "-view FILE", as FindLogSwitch reads its path.
bool FindViewSwitch(const char* rest, char* path, std::size_t capacity);

// The command line read once: what the program takes from it.
struct CommandLineChoices {
  TelephonyChoice telephony = TelephonyChoice::Default;
  std::string logPath;   // UTF-8; empty without "/log"
  std::string viewPath;  // UTF-8; empty without "/view"
};
// The room for a path of a switch is more than any path that fits the
// platform: a longer one is cut to it, still too long, and refused.
constexpr std::size_t kSwitchPathCapacity = 1040;
CommandLineChoices ReadCommandLine(const char* rest);
