/*
 * Converts texts between UTF-8 and the program's character set, with Unicode code points as the
 * middle form. NextCodePoint is the one strict decoder, shared by the well-formedness check and
 * the conversion, and its callers loop until the position reaches the end of the text.
 * NativeTextIsCp1251 picks the branch: code page 1251 goes through the table, while a UTF-8 build
 * only has malformed bytes replaced.
 */
#include "screen/native_text.h"

#include <cstdint>

namespace {

// The Unicode code points of code page 1251's upper half, 0x80..0xBF; 0xC0..0xFF
// are А..я (U+0410..U+044F) in order.
constexpr std::uint16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x003F, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

std::uint16_t CodePointOfCp1251(unsigned char byte) {
  if (byte < 0x80) return byte;
  // Byte 0xC6 gives 0x0410 + 6 = 0x0416, the letter Ж; Cp1251OfCodePoint reverses the same offset.
  if (byte >= 0xC0) return static_cast<std::uint16_t>(0x0410 + (byte - 0xC0));
  return kUpperHalf[byte - 0x80];
}

char Cp1251OfCodePoint(std::uint32_t point) {
  if (point < 0x80) return static_cast<char>(point);
  if (point >= 0x0410 && point <= 0x044F) return static_cast<char>(0xC0 + (point - 0x0410));
  for (int i = 0; i < 64; ++i) {
    if (kUpperHalf[i] == point && point != 0x003F) return static_cast<char>(0x80 + i);
  }
  return '?';
}

void AppendUtf8(std::uint32_t point, std::string* out) {
  if (point < 0x80) {
    out->push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    // For 0x0416 the top bits give 0xC0 | 0x10 = 0xD0 and the low six give 0x80 | 0x16 = 0x96.
    out->push_back(static_cast<char>(0xC0 | (point >> 6)));
    out->push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else if (point < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (point >> 12)));
    out->push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (point >> 18)));
    out->push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
}

// The code point at `*at`, which moves past it; false for a malformed sequence
// (then `*at` moves one byte).
bool NextCodePoint(const std::string& text, std::size_t* at, std::uint32_t* point) {
  const auto lead = static_cast<unsigned char>(text[*at]);
  std::size_t extra = 0;
  std::uint32_t value = 0;
  if (lead < 0x80) {
    value = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    value = lead & 0x07;
  } else {
    ++*at;
    return false;
  }
  // The last byte of the sequence must lie inside the text before the loop reads it. A text ending
  // in E2 82 fails here, then again on the lone 82, so it converts to two '?'.
  if (extra > 0 && *at + extra >= text.size()) {
    ++*at;
    return false;
  }
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[*at + i]);
    // The byte that breaks the sequence is not consumed: D0 41 yields one failure, then a plain
    // 'A'.
    if ((next & 0xC0) != 0x80) {
      ++*at;
      return false;
    }
    value = (value << 6) | (next & 0x3F);
  }
  static constexpr std::uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
  // Rejects values written in more bytes than they need (E0 80 80 decodes to 0, below 0x800),
  // surrogates, and values past the Unicode range, such as F4 90 80 80, which gives 0x110000.
  if (value < kLeast[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++*at;
    return false;
  }
  *at += extra + 1;
  *point = value;
  return true;
}

}  // namespace

bool NativeTextIsCp1251() {
  static constexpr char kProbe[] = "Ж";
  // The letter takes one byte in code page 1251 and two in UTF-8, so with the terminator the array
  // holds 2 or 3 bytes.
  return sizeof kProbe == 2;
}

bool IsWellFormedUtf8(const std::string& text) {
  std::size_t at = 0;
  std::uint32_t point = 0;
  while (at < text.size()) {
    if (!NextCodePoint(text, &at, &point)) return false;
  }
  return true;
}

std::string NativeFromUtf8(const std::string& utf8) {
  std::string out;
  // Enough for the whole result, since no sequence or malformed byte yields more bytes than it
  // used.
  out.reserve(utf8.size());
  std::size_t at = 0;
  std::uint32_t point = 0;
  const bool cp1251 = NativeTextIsCp1251();
  while (at < utf8.size()) {
    if (!NextCodePoint(utf8, &at, &point)) {
      out.push_back('?');
    } else if (cp1251) {
      out.push_back(Cp1251OfCodePoint(point));
    } else {
      AppendUtf8(point, &out);
    }
  }
  return out;
}

std::string Utf8FromNative(const std::string& native) {
  if (!NativeTextIsCp1251()) return IsWellFormedUtf8(native) ? native : NativeFromUtf8(native);
  std::string out;
  out.reserve(native.size() * 2);
  for (const char c : native) AppendUtf8(CodePointOfCp1251(static_cast<unsigned char>(c)), &out);
  return out;
}
