/*
 * Turns one modem line into a result, with a rate for CONNECT, and checks the characters of dial
 * strings. ParseHayesResult narrows the line by pointer and length without changing it, then lets
 * the first character choose: a digit leads to the code table, anything else to the fixed texts
 * and last to CONNECT with its suffix. What no path accepts comes back as None with rate 0. No
 * state is kept between calls.
 */
#include "connection/hayes_results.h"

#include <cstring>

namespace {

struct VerboseResult {
  const char* text;
  HayesResult result;
};

constexpr VerboseResult kVerboseResults[] = {
    {"OK", HayesResult::Ok},
    {"RING", HayesResult::Ring},
    {"NO CARRIER", HayesResult::NoCarrier},
    {"ERROR", HayesResult::Error},
    {"NO DIALTONE", HayesResult::NoDialtone},
    {"NO DIAL TONE", HayesResult::NoDialtone},
    {"BUSY", HayesResult::Busy},
    {"NO ANSWER", HayesResult::NoAnswer},
};

struct NumericResult {
  unsigned code;
  HayesResult result;
  std::uint32_t rate;
};

constexpr NumericResult kNumericResults[] = {
    {0, HayesResult::Ok, 0},          {1, HayesResult::Connect, 0},
    {2, HayesResult::Ring, 0},        {3, HayesResult::NoCarrier, 0},
    {4, HayesResult::Error, 0},       {5, HayesResult::Connect, 1200},
    {6, HayesResult::NoDialtone, 0},  {7, HayesResult::Busy, 0},
    {8, HayesResult::NoAnswer, 0},    {9, HayesResult::Connect, 600},
    {10, HayesResult::Connect, 2400}, {11, HayesResult::Connect, 4800},
    {12, HayesResult::Connect, 9600},
};

constexpr char kConnect[] = "CONNECT";
constexpr std::size_t kConnectLength = sizeof kConnect - 1;
constexpr std::uint32_t kLargestRate = 10000000;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The rate after "CONNECT": blanks, then digits; 0 without digits or for a
// number no modem gives.
std::uint32_t ConnectRate(const char* rest, std::size_t length) {
  std::size_t i = 0;
  while (i < length && IsBlank(rest[i])) ++i;
  std::uint32_t rate = 0;
  for (; i < length && IsDigit(rest[i]); ++i) {
    rate = rate * 10 + static_cast<std::uint32_t>(rest[i] - '0');
    // Checked after each digit, so the next multiplication by ten cannot overflow 32 bits.
    if (rate > kLargestRate) return 0;
  }
  return rate;
}

HayesResultLine Numeric(const char* text, std::size_t length) {
  // Two digits cover the largest code, 12; a longer number such as "9600" is None. A leading zero
  // is accepted: "05" gives 5, a CONNECT at 1200.
  if (length == 0 || length > 2) return {};
  unsigned code = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (!IsDigit(text[i])) return {};
    code = code * 10 + static_cast<unsigned>(text[i] - '0');
  }
  for (const NumericResult& row : kNumericResults) {
    if (row.code == code) return {row.result, row.rate};
  }
  return {};
}

}  // namespace

HayesResultLine ParseHayesResult(const char* line) {
  if (line == nullptr) return {};
  while (IsBlank(*line)) ++line;
  std::size_t length = std::strlen(line);
  while (length > 0 && IsBlank(line[length - 1])) --length;
  if (length > 0 && IsDigit(line[0])) return Numeric(line, length);
  for (const VerboseResult& row : kVerboseResults) {
    // The lengths must agree too, or "OK" would match the start of a longer line. Case counts.
    if (std::strlen(row.text) == length && std::strncmp(row.text, line, length) == 0) {
      return {row.result, 0};
    }
  }
  if (length >= kConnectLength && std::strncmp(line, kConnect, kConnectLength) == 0) {
    // The end of the line counts as a blank, so bare "CONNECT" passes while "CONNECTED" is None.
    // "CONNECT/ARQ" passes with rate 0.
    const char next = length > kConnectLength ? line[kConnectLength] : ' ';
    // "CONNECT" alone, or followed by its rate and the protocol ("/ARQ", " V42").
    if (IsBlank(next) || next == '/') {
      return {HayesResult::Connect, ConnectRate(line + kConnectLength, length - kConnectLength)};
    }
  }
  return {};
}

bool IsDiallingCharacter(char c) {
  // strchr also finds the terminating zero, hence the separate test for it.
  return IsDigit(c) || (c != '\0' && std::strchr("*#,W@!PT -", c) != nullptr);
}

bool IsDialString(const char* text) {
  // Null passes, as does an empty text: neither holds a forbidden character.
  if (text == nullptr) return true;
  for (; *text != '\0'; ++text) {
    if (!IsDiallingCharacter(*text)) return false;
  }
  return true;
}
