/*
 * Converts texts between UTF-16 and code page 1251 or UTF-8. The public functions choose the code
 * page and the length; ToWide and FromWide then call Windows twice, first to measure and then to
 * fill. Empty input and a failed conversion both give an empty string.
 */
#include "win32/wide_text.h"
#include <windows.h>

namespace {

std::wstring ToWide(UINT codePage, const char* text, int length) {
  if (text == nullptr || length == 0) return std::wstring();
  const int needed = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
  if (needed <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(codePage, 0, text, length, &wide[0], needed);
  return wide;
}

std::string FromWide(UINT codePage, const wchar_t* text, int length) {
  if (text == nullptr || length <= 0) return std::string();
  // For UTF-8 Windows refuses a replacement character and the call would fail, so none is passed.
  const char* fallback = codePage == CP_UTF8 ? nullptr : "?";
  const int needed = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, fallback, nullptr);
  if (needed <= 0) return std::string();
  std::string narrow(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(codePage, 0, text, length, &narrow[0], needed, fallback, nullptr);
  return narrow;
}

}  // namespace

std::wstring WideFromCp1251(const char* text) {
  // The length leaves out the closing zero, so the result does not carry one as a character.
  return text == nullptr ? std::wstring() : ToWide(1251, text, lstrlenA(text));
}

std::string Cp1251FromWide(const wchar_t* text) {
  return text == nullptr ? std::string() : FromWide(1251, text, lstrlenW(text));
}

std::string Cp1251FromWide(const std::wstring& text) {
  return FromWide(1251, text.data(), static_cast<int>(text.size()));
}

std::wstring WideFromUtf8(const std::string& text) {
  return ToWide(CP_UTF8, text.data(), static_cast<int>(text.size()));
}

std::string Utf8FromWide(const wchar_t* text) {
  return text == nullptr ? std::string() : FromWide(CP_UTF8, text, lstrlenW(text));
}

std::string Utf8FromWide(const std::wstring& text) {
  return FromWide(CP_UTF8, text.data(), static_cast<int>(text.size()));
}
