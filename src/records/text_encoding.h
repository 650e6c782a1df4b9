// The encodings of the files the program keeps. New session records and
// journal files are UTF-8 with a byte-order mark, so that any system opens
// them with their Cyrillic whole; older ones are code page 1251 without a
// mark and still read. The program's own texts are compiled in code page
// 1251 for Windows and stay UTF-8 elsewhere: these functions cross between
// the two at the file's edge.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// True where the program's texts are compiled in code page 1251.
constexpr bool kProgramTextIsCp1251 = sizeof("Я") == 2;

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr std::size_t kUtf8MarkLength = 3;

enum class FileEncoding { Utf8, Cp1251 };

// Whether `bytes` begin with the UTF-8 byte-order mark.
bool HasUtf8Mark(std::string_view bytes);
// Whether `bytes` are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);
// The encoding of a file whose first line is `line` (after a mark, if any):
// UTF-8 with a mark or when the line is well-formed UTF-8 (text in code page
// 1251 almost never is), else code page 1251.
FileEncoding EncodingOfLine(std::string_view line, bool marked);

std::string Utf8FromCp1251(std::string_view text);
// A character that code page 1251 lacks, and a broken sequence, become '?'.
std::string Cp1251FromUtf8(std::string_view text);

// The program's text in a file's encoding, and a file's text as the program's.
std::string FileTextOf(std::string_view programText, FileEncoding encoding);
std::string ProgramTextOf(std::string_view fileText, FileEncoding encoding);

// The next code point of UTF-8 `text` at *at, which it passes; U+FFFD (one
// byte passed) for a broken sequence.
char32_t NextCodePoint(std::string_view text, std::size_t* at);
void AppendUtf8(char32_t codePoint, std::string* out);
