// The program's texts are in its execution character set: UTF-8 on the host
// build, code page 1251 on the Windows build. Files that people write or read
// in other programs (the failure meanings, the shift report) are UTF-8; these
// turn one into the other at the file's edge.
#pragma once
#include <string>

// True when the program's literals are single-byte Cyrillic (code page 1251).
bool NativeTextIsCp1251();

// A UTF-8 text in the program's character set. A character that code page
// 1251 has no place for becomes '?'; a malformed byte sequence does too.
std::string NativeFromUtf8(const std::string& utf8);
// A text of the program's character set in UTF-8.
std::string Utf8FromNative(const std::string& native);
// Whether `text` is well-formed UTF-8.
bool IsWellFormedUtf8(const std::string& text);
