// The characters a telephone number may hold on its way to a modem: a line
// end or a letter outside this set would start a command of its own.
#pragma once

// Digits, '*', '#', ',', 'W', '@', '!', 'P', 'T', space and '-'.
bool IsDiallingCharacter(char c);
// True when every character of `text` (up to its zero byte) is one of them.
bool IsDialString(const char* text);
