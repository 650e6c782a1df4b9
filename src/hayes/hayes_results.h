// The result lines of a modem in both of its forms, the verbose words (V1)
// and the numeric codes (V0), read by the words and codes of its dialect.
#pragma once
#include <cstdint>

#include "hayes/hayes_dialect.h"

struct HayesResultLine {
  HayesResult result = HayesResult::None;
  std::uint32_t rate = 0;  // of a CONNECT; 0 when it names none
};

// One line as the modem ended it (without its CR or LF): a word of the
// dialect, its connect word alone or with a rate and protocol after a blank
// or '/' ("CONNECT 9600/ARQ"), or a code of one or two digits. Surrounding
// blanks do not count; anything else is None, and so is a null line.
HayesResultLine ParseHayesResult(const char* line, const HayesDialect& dialect);
inline HayesResultLine ParseHayesResult(const char* line) {
  return ParseHayesResult(line, StandardHayesDialect());
}
