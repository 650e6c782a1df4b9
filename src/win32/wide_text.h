// Conversions at the edge between the program's texts and Windows' Unicode
// functions. The interface texts are compiled in code page 1251 and stay so in
// the core; the shell converts them once, where they reach a W function.
// Paths and other outside names travel through the core as UTF-8.
#pragma once
#include <string>

// A code-page-1251 text as UTF-16.
std::wstring WideFromCp1251(const char* text);
// A UTF-16 text in code page 1251; a character that 1251 lacks becomes '?'.
std::string Cp1251FromWide(const wchar_t* text);
// A UTF-8 text (a path) as UTF-16; an invalid sequence becomes U+FFFD.
std::wstring WideFromUtf8(const std::string& text);
// A UTF-16 text (a path) as UTF-8.
std::string Utf8FromWide(const wchar_t* text);
// The same of all units of `text`, zeros included (a registry value's data).
std::string Cp1251FromWide(const std::wstring& text);
std::string Utf8FromWide(const std::wstring& text);
