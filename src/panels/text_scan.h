// A bounded reader over a text that may lack its zero byte: it never looks
// past `capacity` characters nor past the first zero byte.
#pragma once
#include <cstddef>

// The characters that isspace takes in the "C" locale.
inline bool IsBlankChar(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// 0..15 for a hexadecimal digit, -1 for anything else.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class TextScan {
 public:
  TextScan(const char* text, std::size_t capacity) : text_(text), capacity_(capacity) {}

  // The character `ahead` places on, or '\0' at or beyond the end of the text.
  char Peek(std::size_t ahead = 0) const {
    for (std::size_t i = 0; i <= ahead; ++i) {
      if (position_ + i >= capacity_ || text_[position_ + i] == '\0') return '\0';
    }
    return text_[position_ + ahead];
  }
  // Moves on by `count` characters already seen through Peek.
  void Advance(std::size_t count) { position_ += count; }

  void SkipBlanks() {
    while (IsBlankChar(Peek())) Advance(1);
  }
  // Takes an optional sign; true for a minus.
  bool TakeSign() {
    const char c = Peek();
    if (c != '+' && c != '-') return false;
    Advance(1);
    return c == '-';
  }

  const char* Here() const { return text_ + position_; }

 private:
  const char* text_;
  std::size_t capacity_;
  std::size_t position_ = 0;
};
