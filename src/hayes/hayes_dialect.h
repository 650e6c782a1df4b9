// A modem's dialect of the AT command set, as one table: the commands that
// bring it to a known profile, how a number is dialled, how a call is hung
// up, and the words and codes of its results. A second dialect is a second
// table; the dialogue (hayes_dialogue.h) speaks whichever it is given.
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

// A verbose result (V1) and the result it stands for.
struct HayesResultWord {
  const char* text;
  HayesResult result;
};

// A numeric result (V0); a CONNECT code may name its rate.
struct HayesResultCode {
  unsigned code;
  HayesResult result;
  std::uint32_t rate;
};

struct HayesDialect {
  // Is a modem there: sent up to `checkTries` times until it answers OK.
  const char* check;
  int checkTries;
  // The set-up before each dial, each answered OK: the reset, then the
  // profile (which "ModemInit" replaces). The profile's last command turns
  // results on (Q0), so only it must answer.
  const char* reset;
  const char* profile;
  // The dial: the prefix, the method's letter, the number.
  const char* dialPrefix;
  char pulseLetter;
  char toneLetter;
  // A key press that ends the dialling.
  const char* abortDial;
  // The hang-up: DTR dropped first (the profile sets &D2); when that did
  // not end the call, `escape` between guard times, then `hangUp`.
  bool dropDtrFirst;
  const char* escape;
  const char* hangUp;
  // The connect result, with its rate after it ("CONNECT 9600/ARQ").
  const char* connectWord;
  // What the modem sends when the carrier goes while online.
  const char* noCarrierWord;
  const HayesResultWord* words;
  std::size_t wordCount;
  const HayesResultCode* codes;
  std::size_t codeCount;
};

// The Hayes Smartmodem dialect and its common descendants.
const HayesDialect& StandardHayesDialect();
