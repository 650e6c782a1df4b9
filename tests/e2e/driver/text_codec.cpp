/*
 * Converts between UTF-8, code page 1251 and UTF-16 and writes JSON strings in pure ASCII. Widen
 * and Narrow do the conversions through the Windows API, with UTF-16 as the middle form. The JSON
 * writers feed single units to AppendEscapedUnit, which alone decides what is escaped.
 */
#include "text_codec.h"
#include <windows.h>

#include <cstdio>

namespace {

constexpr UINT kTableCodePage = 1251;

std::wstring Widen(const std::string& text, UINT codePage) {
  // The API treats a zero length as an error, so empty text is answered here. Otherwise the first
  // call measures and the second fills the string.
  if (text.empty()) return std::wstring();
  const int length =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) {
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  }
  return wide;
}

void AppendEscapedUnit(std::string& out, unsigned unit) {
  switch (unit) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  if (unit >= 0x20 && unit < 0x7F) {
    out += static_cast<char>(unit);
    return;
  }
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", unit & 0xFFFFu);
  out += escape;
}

std::string Narrow(const std::wstring& wide, UINT codePage) {
  if (wide.empty()) return std::string();
  const int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &text[0], length,
                        nullptr, nullptr);
  }
  return text;
}

}  // namespace

std::wstring WideFromUtf8Text(const std::string& utf8) {
  return Widen(utf8, CP_UTF8);
}

std::string Utf8FromWideText(const std::wstring& wide) {
  return Narrow(wide, CP_UTF8);
}

std::string Utf8FromCp1251Text(const char* text) {
  // Goes by way of UTF-16: byte 0xC0 becomes U+0410 and then the bytes D0 90. A null pointer gives
  // an empty text.
  return text == nullptr ? std::string() : Narrow(Widen(text, kTableCodePage), CP_UTF8);
}

void AppendJsonString(std::string& out, const std::string& text) {
  out += '"';
  for (wchar_t unit : Widen(text, CP_UTF8)) AppendEscapedUnit(out, unit);
  out += '"';
}

void AppendJsonWide(std::string& out, const std::wstring& text) {
  out += '"';
  for (wchar_t unit : text) AppendEscapedUnit(out, unit);
  out += '"';
}

void AppendJsonAscii(std::string& out, const char* text) {
  out += '"';
  for (const char* c = text; *c != '\0'; ++c) {
    AppendEscapedUnit(out, static_cast<unsigned char>(*c));
  }
  out += '"';
}
