/*
 * Converts text between UTF-8 and code page 1251 and tells which of the two a line is in.
 * NextCodePoint is the strict decoder beneath both the check in IsUtf8 and the conversion to code
 * page 1251; AppendUtf8 is the encoder for the other direction. FileTextOf and ProgramTextOf pick
 * a conversion, or a plain copy, from the file's encoding and the encoding the program was
 * compiled in.
 */
#include "records/text_encoding.h"

namespace {

// Code page 1251 from 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
};

// The Cyrillic block lies in the same order in both sets, so an offset is enough: 0xDF becomes
// 0x0410 + 0x1F = U+042F. The table serves just the 64 bytes between.
char32_t FromCp1251(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  return kCp1251High[byte - 0x80];
}

char ToCp1251(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<char>(codePoint);
  if (codePoint >= 0x0410 && codePoint <= 0x044F) {
    return static_cast<char>(0xC0 + (codePoint - 0x0410));
  }
  for (int i = 0; i < 64; ++i) {
    if (kCp1251High[i] == codePoint) return static_cast<char>(0x80 + i);
  }
  // U+FFFD from a broken sequence is not in the table either, so it ends here too.
  return '?';
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

bool HasUtf8Mark(std::string_view bytes) {
  // substr shortens itself to the bytes there are, so an empty or shorter input compares unequal.
  return bytes.substr(0, kUtf8MarkLength) == std::string_view(kUtf8Mark, kUtf8MarkLength);
}

// *at must be below text.size(). It moves past the lead byte before any check, so a caller's loop
// advances even on broken input, and decoding resumes at the very next byte. Example: D0 AF gives
// 0x10 from the lead, then (0x10 << 6) | 0x2F = U+042F.
char32_t NextCodePoint(std::string_view text, std::size_t* at) {
  const auto lead = static_cast<unsigned char>(text[*at]);
  ++*at;
  if (lead < 0x80) return lead;
  int more = 0;
  char32_t value = 0;
  // C0 and C1 are left out because they could start only overlong two-byte forms; this is why the
  // overlong test below looks at longer sequences alone.
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2, value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3, value = lead & 0x07;
  } else {
    return kReplacement;
  }
  std::size_t next = *at;
  for (int i = 0; i < more; ++i, ++next) {
    if (next >= text.size()) return kReplacement;
    const auto byte = static_cast<unsigned char>(text[next]);
    if ((byte & 0xC0) != 0x80) return kReplacement;
    value = (value << 6) | (byte & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are broken too.
  const bool overlong = (more == 2 && value < 0x800) || (more == 3 && value < 0x10000);
  // *at is still one past the lead byte here; it jumps over the whole sequence only once the value
  // is accepted.
  if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return kReplacement;
  *at = next;
  return value;
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t before = at;
    // A genuine U+FFFD in the text decodes to the same value as an error, so the source bytes
    // decide which it was.
    if (NextCodePoint(bytes, &at) == kReplacement &&
        bytes.substr(before, 3) != std::string_view("\xEF\xBF\xBD", 3)) {
      return false;
    }
  }
  return true;
}

FileEncoding EncodingOfLine(std::string_view line, bool marked) {
  // An empty or pure ASCII line counts as UTF-8, which is harmless for that line as its bytes are
  // the same in both encodings.
  return marked || IsUtf8(line) ? FileEncoding::Utf8 : FileEncoding::Cp1251;
}

std::string Utf8FromCp1251(std::string_view text) {
  std::string out;
  // Two bytes per character suit Cyrillic; some signs, such as U+20AC, take three, and the string
  // then grows by itself.
  out.reserve(text.size() * 2);
  for (char c : text) AppendUtf8(FromCp1251(static_cast<unsigned char>(c)), &out);
  return out;
}

std::string Cp1251FromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // A broken sequence can give several '?': a cut-off E2 82 gives two, one for the lead and one
  // for the byte left over.
  for (std::size_t at = 0; at < text.size();) out.push_back(ToCp1251(NextCodePoint(text, &at)));
  return out;
}

std::string FileTextOf(std::string_view programText, FileEncoding encoding) {
  if (kProgramTextIsCp1251) {
    return encoding == FileEncoding::Utf8 ? Utf8FromCp1251(programText) : std::string(programText);
  }
  return encoding == FileEncoding::Cp1251 ? Cp1251FromUtf8(programText) : std::string(programText);
}

std::string ProgramTextOf(std::string_view fileText, FileEncoding encoding) {
  if (kProgramTextIsCp1251) {
    return encoding == FileEncoding::Utf8 ? Cp1251FromUtf8(fileText) : std::string(fileText);
  }
  return encoding == FileEncoding::Cp1251 ? Utf8FromCp1251(fileText) : std::string(fileText);
}
