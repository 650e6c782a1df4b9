// Texts between the driver's command line (UTF-8), the program's windows
// (read and written in UTF-16, whatever code page the system gives programs
// that are not Unicode) and the answers (JSON, ASCII only). The driver's own
// texts are UTF-8.
#pragma once
#include <string>

std::wstring WideFromUtf8Text(const std::string& utf8);
std::string Utf8FromWideText(const std::wstring& wide);
// A text of the program's control table (code page 1251) in UTF-8.
std::string Utf8FromCp1251Text(const char* text);

// Appends `text` (UTF-8) as a quoted JSON string; characters outside ASCII
// and control characters become \uXXXX escapes.
void AppendJsonString(std::string& out, const std::string& text);
// The same for a text read from a window (UTF-16).
void AppendJsonWide(std::string& out, const std::wstring& text);

// Appends a quoted JSON string of plain ASCII text (names, errors).
void AppendJsonAscii(std::string& out, const char* text);
