#include "hayes/hayes_dialect.h"

namespace {

constexpr HayesResultWord kWords[] = {
    {"OK", HayesResult::Ok},
    {"RING", HayesResult::Ring},
    {"NO CARRIER", HayesResult::NoCarrier},
    {"ERROR", HayesResult::Error},
    {"NO DIALTONE", HayesResult::NoDialtone},
    {"NO DIAL TONE", HayesResult::NoDialtone},
    {"BUSY", HayesResult::Busy},
    {"NO ANSWER", HayesResult::NoAnswer},
};

// The codes Hayes defined, with the CONNECT codes of the rates up to 9600.
constexpr HayesResultCode kCodes[] = {
    {0, HayesResult::Ok, 0},          {1, HayesResult::Connect, 0},
    {2, HayesResult::Ring, 0},        {3, HayesResult::NoCarrier, 0},
    {4, HayesResult::Error, 0},       {5, HayesResult::Connect, 1200},
    {6, HayesResult::NoDialtone, 0},  {7, HayesResult::Busy, 0},
    {8, HayesResult::NoAnswer, 0},    {9, HayesResult::Connect, 600},
    {10, HayesResult::Connect, 2400}, {11, HayesResult::Connect, 4800},
    {12, HayesResult::Connect, 9600},
};

constexpr HayesDialect kStandard{
    "AT",
    3,
    "ATZ",
    "ATE0V1Q0X4&C1&D2",  // no echo, verbose results on, busy and dial tone told, DCD and DTR
                         // honoured
    "ATD",
    'P',
    'T',
    "\r",
    true,
    "+++",
    "ATH",
    "CONNECT",
    "NO CARRIER",
    kWords,
    sizeof kWords / sizeof kWords[0],
    kCodes,
    sizeof kCodes / sizeof kCodes[0],
};

}  // namespace

const HayesDialect& StandardHayesDialect() {
  return kStandard;
}
