/*
 * Converts a UTF-8 site name to the encoding of the program's own texts, so that both can be shown
 * together. Where those texts are UTF-8 the name passes through unchanged; otherwise it is decoded
 * one character at a time and mapped by Cp1251Of.
 */
#include "rounds/site_text.h"

namespace {

// Tells the encoding at compile time: the letter takes one byte and the closing zero in code page
// 1251, but two bytes and the zero in UTF-8.
constexpr bool kProgramTextIsCp1251 = sizeof("Я") == 2;

// Code page 1251 of the letters and signs beyond ASCII that names use.
char Cp1251Of(unsigned code) {
  // А to я lie in the same order in both sets, so an offset is enough: Я, 0x042F, becomes 0xDF. Ё
  // and ё lie outside this range and need their own cases.
  if (code >= 0x0410 && code <= 0x044F) return static_cast<char>(0xC0 + (code - 0x0410));
  switch (code) {
    case 0x0401:
      return static_cast<char>(0xA8);  // Ё
    case 0x0451:
      return static_cast<char>(0xB8);  // ё
    case 0x2116:
      return static_cast<char>(0xB9);  // №
    case 0x00AB:
      return static_cast<char>(0xAB);  // «
    case 0x00BB:
      return static_cast<char>(0xBB);  // »
    case 0x2013:
      return static_cast<char>(0x96);
    case 0x2014:
      return static_cast<char>(0x97);
    default:
      return '?';
  }
}

}  // namespace

std::string ProgramTextOfSiteName(const std::string& utf8) {
  if (!kProgramTextIsCp1251) return utf8;
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const std::size_t extra = (lead & 0xE0) == 0xC0   ? 1
                              : (lead & 0xF0) == 0xE0 ? 2
                              : (lead & 0xF8) == 0xF0 ? 3
                                                      : 0;
    unsigned code = extra == 1 ? (lead & 0x1Fu) : extra == 2 ? (lead & 0x0Fu) : (lead & 0x07u);
    bool whole = extra > 0;
    for (std::size_t k = 1; whole && k <= extra; ++k) {
      if (i + k >= utf8.size()) {
        whole = false;
        break;
      }
      const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
      whole = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    out += whole ? Cp1251Of(code) : '?';
    i += whole ? extra + 1 : 1;
  }
  return out;
}
