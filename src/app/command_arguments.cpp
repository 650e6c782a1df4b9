#include "app/command_arguments.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The argument's text as it is built: characters past the capacity are
// counted, not stored.
class ArgumentText {
 public:
  ArgumentText(char* text, std::size_t capacity)
      : text_(text), capacity_(text != nullptr ? capacity : 0) {}
  void Append(char c, std::size_t times = 1) {
    for (std::size_t i = 0; i < times; ++i) {
      if (length_ + 1 < capacity_) text_[length_] = c;
      ++length_;
    }
  }
  std::size_t Finish() {
    if (capacity_ > 0) text_[length_ < capacity_ ? length_ : capacity_ - 1] = '\0';
    return length_;
  }

 private:
  char* text_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

// The double quotes in a row after one that started or ended quoting or
// stood for itself: inside quotes, the second of two ends the quoting and
// gives a literal quote.
const char* FollowingQuotes(const char* p, int* quotes, ArgumentText& argument) {
  for (; *p == '"'; ++p) {
    if (++*quotes == 3) {
      argument.Append('"');
      *quotes = 0;
    }
  }
  if (*quotes == 2) *quotes = 0;
  return p;
}

}  // namespace

bool NextArgument(const char** line, char* text, std::size_t capacity, std::size_t* length) {
  ArgumentText argument(text, capacity);
  const char* p = line != nullptr ? *line : nullptr;
  if (p != nullptr) {
    while (IsBlank(*p)) ++p;
  }
  if (p == nullptr || *p == '\0') {
    if (line != nullptr) *line = p;
    const std::size_t none = argument.Finish();
    if (length != nullptr) *length = none;
    return false;
  }
  int quotes = 0;  // odd while quoting
  while (*p != '\0' && !(IsBlank(*p) && quotes == 0)) {
    if (*p == '\\') {
      std::size_t backslashes = 0;
      for (; *p == '\\'; ++p) ++backslashes;
      if (*p != '"') {
        argument.Append('\\', backslashes);
        continue;
      }
      argument.Append('\\', backslashes / 2);
      if (backslashes % 2 == 1) {
        argument.Append('"');
        p = FollowingQuotes(p + 1, &quotes, argument);
        continue;
      }
    }
    if (*p == '"') {
      ++quotes;
      p = FollowingQuotes(p + 1, &quotes, argument);
      continue;
    }
    argument.Append(*p);
    ++p;
  }
  *line = p;
  const std::size_t whole = argument.Finish();
  if (length != nullptr) *length = whole;
  return true;
}
