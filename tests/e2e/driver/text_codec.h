// Texts between the driver's command line (UTF-8), the program's windows
// (code page 1251) and the answers (JSON, ASCII only).
#pragma once
#include <string>

// UTF-8 to the ANSI code page of the program's windows (1251).
std::string Utf8ToWindowText(const std::string& utf8);

// Appends `text` (code page 1251) as a quoted JSON string; characters outside
// ASCII and control characters become \uXXXX escapes.
void AppendJsonString(std::string& out, const std::string& text);

// Appends a quoted JSON string of plain ASCII text (names, errors).
void AppendJsonAscii(std::string& out, const char* text);
