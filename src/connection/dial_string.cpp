/*
 * Checks dial text character by character against a fixed set; null and empty texts pass.
 */
#include "connection/dial_string.h"

#include <cstring>

bool IsDiallingCharacter(char c) {
  // strchr also finds the terminating zero, so '\0' is ruled out first.
  return (c >= '0' && c <= '9') || (c != '\0' && std::strchr("*#,W@!PT -", c) != nullptr);
}

bool IsDialString(const char* text) {
  if (text == nullptr) return true;
  for (; *text != '\0'; ++text) {
    if (!IsDiallingCharacter(*text)) return false;
  }
  return true;
}
