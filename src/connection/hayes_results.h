// The result lines of a Hayes modem in both of its forms: the verbose texts
// (V1) and the numeric codes (V0), and the characters a dial string may hold.
#pragma once
#include <cstddef>
#include <cstdint>

enum class HayesResult : std::uint8_t {
  None,  // not a result: an echo, noise, an informational line
  Ok,
  Connect,
  Ring,
  NoCarrier,
  Error,
  NoDialtone,
  Busy,
  NoAnswer,
};

struct HayesResultLine {
  HayesResult result = HayesResult::None;
  std::uint32_t rate = 0;  // of a CONNECT; 0 when it names none
};

// One line as the modem ended it (without its CR or LF). Verbose: "OK",
// "CONNECT", "CONNECT 9600", "CONNECT 9600/ARQ", "RING", "NO CARRIER",
// "ERROR", "NO DIALTONE" (or "NO DIAL TONE"), "BUSY", "NO ANSWER".
// Numeric: 0 OK, 1 CONNECT, 2 RING, 3 NO CARRIER, 4 ERROR, 6 NO DIALTONE,
// 7 BUSY, 8 NO ANSWER, and the CONNECT codes with a rate that Hayes
// defined: 5 (1200), 9 (600), 10 (2400), 11 (4800), 12 (9600). Surrounding
// blanks do not count; anything else is None.
HayesResultLine ParseHayesResult(const char* line);

// The characters a number may hold: digits, '*', '#', ',', 'W', '@', '!',
// 'P', 'T', space and '-'.
bool IsDiallingCharacter(char c);
// True when every character of `text` (up to its zero byte) is one of them.
bool IsDialString(const char* text);
