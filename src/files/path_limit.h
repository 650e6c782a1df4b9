// The one rule for paths the operator names (the line log's file, the
// record folder): a path is never cut to fit the platform; one that does not
// fit, with what the program adds to it, is refused.
#pragma once
#include <cstddef>

// True when a path of `length` units, with `added` more units the program
// appends to it (".1", a file name), stays within `limit` units, the
// platform's longest path without its terminating zero. Lengths and the limit
// are in the units of the platform's path functions (bytes of the code page
// or UTF-16 units). An empty path fits nothing.
// The UTF-16 units of a path the program holds in UTF-8, as the platform's
// path functions count it: one a character, two beyond the basic plane.
constexpr std::size_t PathUnits(const char* utf8, std::size_t length) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const auto unit = static_cast<unsigned char>(utf8[i]);
    if ((unit & 0xC0) == 0x80) continue;  // a continuation byte
    units += unit >= 0xF0 ? 2 : 1;
  }
  return units;
}

constexpr bool PathFits(std::size_t length, std::size_t added, std::size_t limit) {
  return length > 0 && length <= limit && added <= limit - length;
}
