/*
 * Reads one modem line in three steps: a leading digit sends it to Numeric for good, otherwise the
 * dialect's words are compared whole, and last the connect word is tried, its tail going to
 * ConnectRate. A line that fits none of them gives the default result.
 */
#include "hayes/hayes_results.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr std::uint32_t kLargestRate = 10000000;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The rate after the connect word: blanks, then digits; 0 without digits or
// for a number no modem gives.
std::uint32_t ConnectRate(const char* rest, std::size_t length) {
  std::size_t i = 0;
  while (i < length && IsBlank(rest[i])) ++i;
  std::uint32_t rate = 0;
  for (; i < length && IsDigit(rest[i]); ++i) {
    rate = rate * 10 + static_cast<std::uint32_t>(rest[i] - '0');
    // Checked after each digit, so the product above stays near 100000000 at most and cannot
    // overflow 32 bits.
    if (rate > kLargestRate) return 0;
  }
  return rate;
}

HayesResultLine Numeric(const char* text, std::size_t length, const HayesDialect& dialect) {
  if (length == 0 || length > 2) return {};
  unsigned code = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (!IsDigit(text[i])) return {};
    // A leading zero changes nothing: "3" and "03" both give code 3.
    code = code * 10 + static_cast<unsigned>(text[i] - '0');
  }
  for (std::size_t i = 0; i < dialect.codeCount; ++i) {
    if (dialect.codes[i].code == code) return {dialect.codes[i].result, dialect.codes[i].rate};
  }
  return {};
}

}  // namespace

HayesResultLine ParseHayesResult(const char* line, const HayesDialect& dialect) {
  if (line == nullptr) return {};
  while (IsBlank(*line)) ++line;
  std::size_t length = std::strlen(line);
  while (length > 0 && IsBlank(line[length - 1])) --length;
  if (length > 0 && IsDigit(line[0])) return Numeric(line, length, dialect);
  for (std::size_t i = 0; i < dialect.wordCount; ++i) {
    const HayesResultWord& word = dialect.words[i];
    // Both lengths must agree, or a word that merely begins the line would match.
    if (std::strlen(word.text) == length && std::strncmp(word.text, line, length) == 0) {
      return {word.result, 0};
    }
  }
  const std::size_t connectLength = std::strlen(dialect.connectWord);
  if (length >= connectLength && std::strncmp(line, dialect.connectWord, connectLength) == 0) {
    // A blank stands in for the end of the line, so the bare word passes the test below, while
    // "CONNECTED" yields 'E' and is refused.
    const char next = length > connectLength ? line[connectLength] : ' ';
    // The word alone, or followed by its rate and the protocol ("/ARQ", " V42").
    if (IsBlank(next) || next == '/') {
      return {HayesResult::Connect, ConnectRate(line + connectLength, length - connectLength)};
    }
  }
  return {};
}
