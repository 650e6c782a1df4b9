// The names of TAPI's line results for the telephony's error box.
#pragma once
#include <cstddef>
#include <cstdint>

// An entry of the 87-entry table for 0 and 0x80000000 + i, or "Unknown TAPI
// line error code: 0x..." for positive codes and codes past the table.
void TapiErrorName(std::uint32_t code, char* buffer, std::size_t capacity);
