// The command line of the program: the program name is split off and the
// rest is handed on unused, since the terminal takes no options.
#pragma once

// The part of `commandLine` after the program name and the blanks that follow
// it. A quoted name runs to the next double quote; a line whose opening quote
// is never closed is all rest, quote included. An unquoted name runs to the
// first blank. A null line gives an empty rest. Never reads past the zero byte.
const char* CommandLineRest(const char* commandLine);
