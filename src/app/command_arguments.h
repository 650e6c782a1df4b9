// The arguments of a command line after the program name, split as Windows
// splits them (CommandLineToArgvW): blanks (spaces, tabs) separate
// arguments outside double quotes; a double quote starts or ends quoting and
// is dropped; 2n backslashes before a double quote give n backslashes and the
// quote acts as above, 2n+1 give n backslashes and a literal double quote;
// other backslashes stay as they are; inside quotes, two double quotes in a
// row give one literal double quote and end the quoting.
#pragma once
#include <cstddef>

// Splits the next argument off `*line` and moves `*line` past it; false when
// only blanks are left (or `*line` is null). The argument's text, cut to
// capacity - 1 characters, goes to `text` (none when `text` is null or
// capacity is 0); `*length` is its whole length, so a caller can tell a cut.
// An argument may be empty (""). Never reads past the zero byte.
bool NextArgument(const char** line, char* text, std::size_t capacity, std::size_t* length);
