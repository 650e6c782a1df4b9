// Command parsing and the command table.
#include "command_table.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim_values.h"

namespace regsim {
namespace {

// Turns one text line into a change to the simulator or a report on it, and leaves an "ok" or
// "error" answer in the caller's buffer. RunCommand splits the line into words, logs it, looks the
// first word up in kCommands and calls that entry's handler with a Call, which bundles the
// simulator, the words, the time and the reply. A handler checks its words before it stores
// anything, so a rejected command leaves the simulator's values as they were. Most handlers only
// set fields in the faults or settings; noise sends bytes at once.
constexpr int kMaxWords = 6;
// Ten minutes. The handlers multiply by 1000 in a long, and 600000 * 1000 = 600000000 still fits
// one of 32 bits.
constexpr long kMaxDelayMs = 600000;

// A line cut into words. The entries of `word` point into `storage`, where each word ends in a
// zero byte, so they last only as long as the object they point into.
struct Words {
  char storage[kCommandLineCapacity] = {};
  const char* word[kMaxWords] = {};
  int count = 0;
  bool too_many = false;
};

// Works on a private copy: blanks are overwritten with zero bytes, which ends each word in place.
// "set  p1 5" gives count 3. A line of 256 characters or more is cut to 255 here, which RunCommand
// detects by measuring the original line.
Words SplitWords(const char* line) {
  Words w;
  std::snprintf(w.storage, sizeof w.storage, "%s", line);
  char* p = w.storage;
  while (*p != '\0') {
    while (*p == ' ' || *p == '\t' || *p == '\r') *p++ = '\0';
    if (*p == '\0') break;
    // Reached only when a seventh word really begins, since trailing blanks have already led to
    // the break above.
    if (w.count == kMaxWords) {
      w.too_many = true;
      break;
    }
    w.word[w.count++] = p;
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r') ++p;
  }
  return w;
}

// Formats the answer into the caller's buffer, putting "ok " or "error " in front. Each call
// starts again at the beginning of the buffer, so the last one wins; a handler answers once, as
// its last act.
class Reply {
 public:
  Reply(char* text, std::size_t capacity) : text_(text), capacity_(capacity) {
    if (capacity_ > 0) text_[0] = '\0';
  }
  // The attribute counts the hidden `this` as argument 1, so the format is argument 2 and its
  // values start at 3.
  void Ok(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    Write("ok", format, args);
    va_end(args);
  }
  void Error(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    Write("error", format, args);
    va_end(args);
  }

 private:
  void Write(const char* word, const char* format, va_list args) {
    if (capacity_ == 0) return;
    const int used = std::snprintf(text_, capacity_, "%s ", word);
    // The rest goes in only if the leading word fitted whole; this also keeps the subtraction
    // below from wrapping. vsnprintf cuts a long answer and still terminates it.
    if (used > 0 && static_cast<std::size_t>(used) < capacity_) {
      std::vsnprintf(text_ + used, capacity_ - static_cast<std::size_t>(used), format, args);
    }
  }
  char* text_;
  std::size_t capacity_;
};

// What a handler gets. It holds references, so it is valid only during the RunCommand call that
// built it; `quit` is the one field a handler hands back.
struct Call {
  Simulator& sim;
  const Words& words;
  Micros now;
  Reply& reply;
  bool quit = false;

  // Word 0 is the command itself. A missing word comes back as null, which the Parse functions
  // reject, so handlers can pass Arg straight to them without checking the count first.
  const char* Arg(int i) const { return i < words.count ? words.word[i] : nullptr; }
};

// Decimal with an optional sign, or hexadecimal after 0x; the whole word.
bool ParseInteger(const char* text, long* out) {
  if (text == nullptr || *text == '\0') return false;
  const bool hex = (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'));
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  const long value = std::strtol(hex ? text + 2 : text, &end, hex ? 16 : 10);
  // The middle test catches a word with no digits, such as "0x" or "-"; the last one catches
  // trailing characters, as in "12a".
  if (errno != 0 || end == (hex ? text + 2 : text) || *end != '\0') return false;
  *out = value;
  return true;
}

// Both ends are included. `out` is written before the range is checked, so its content means
// nothing after a false return.
bool ParseIntegerIn(const char* text, long min, long max, long* out) {
  return ParseInteger(text, out) && *out >= min && *out <= max;
}

// A number as strtod reads it (nan and inf included), with an optional f.
bool ParseNumber(const char* text, double* out, bool* had_f = nullptr) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text) return false;
  // strtod takes as much as it can, so the f is looked for only after that. "1.5f" stops at the f
  // and sets it, while in "0x1F" the F is a hexadecimal digit, already consumed, and the word
  // counts as having no f.
  const bool f = (*end == 'f' || *end == 'F');
  if (f) ++end;
  if (*end != '\0') return false;
  if (had_f != nullptr) *had_f = f;
  *out = value;
  return true;
}

bool ParseOnOff(const char* text, bool* out) {
  if (text == nullptr) return false;
  const bool on = std::strcmp(text, "on") == 0;
  if (!on && std::strcmp(text, "off") != 0) return false;
  *out = on;
  return true;
}

// One or two hexadecimal digits, as the address is written (01, 1F).
bool ParseAddressByte(const char* text, std::uint8_t* out) {
  if (text == nullptr) return false;
  const std::size_t length = std::strlen(text);
  // Two digits at most keep the value within 255, so the cast to one byte loses nothing.
  if (length < 1 || length > 2) return false;
  unsigned value = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    // "1F" gives 1, then 1 * 16 + 15 = 31.
    value = value * 16 + digit;
  }
  *out = static_cast<std::uint8_t>(value);
  return true;
}

// Reads the value back from the state instead of echoing the input, so the answer to a set shows
// what was stored.
void ReportValue(Call& c, const NamedValue& value) {
  const double number = ReadNamedValue(c.sim.state(), value);
  if (value.type == ValueType::kFloat) {
    c.reply.Ok("%s %.7g", value.name, number);
  } else {
    c.reply.Ok("%s %.0f", value.name, number);
  }
}

// With `as_float` the caller must have checked that both `a` and `a` + 1 are holding registers;
// nothing is checked here. The f printed after a float is the same mark SetRegister takes on
// input.
void ReportRegister(Call& c, std::uint16_t a, bool as_float) {
  if (as_float) {
    c.reply.Ok("reg 0x%04X %.7gf", a, static_cast<double>(HoldingFloat(c.sim.state(), a)));
  } else if (IsHoldingRegister(a)) {
    c.reply.Ok("reg 0x%04X 0x%04X", a, HoldingRegister(c.sim.state(), a));
  } else {
    c.reply.Ok("reg 0x%04X 0x%04X", a, InputRegister(c.sim.state(), a));
  }
}

// set reg ADDR VALUE: VALUE with an f is a float over ADDR and ADDR+1,
// otherwise one 16-bit register.
void SetRegister(Call& c) {
  long parsed = 0;
  double number = 0;
  bool as_float = false;
  // The range check comes first, so the cast to unsigned never sees a negative or oversized
  // number.
  if (!ParseIntegerIn(c.Arg(2), 0, 0xFFFF, &parsed) ||
      !IsHoldingRegister(static_cast<unsigned>(parsed))) {
    return c.reply.Error("holding register 0x%04X..0x%04X expected", kFirstHoldingRegister,
                         kLastHoldingRegister);
  }
  const auto address = static_cast<std::uint16_t>(parsed);
  // This first reading decides between float and integer by the trailing f. "1.5" passes here
  // without an f and is then refused below as not being an integer.
  if (!ParseNumber(c.Arg(3), &number, &as_float)) return c.reply.Error("number expected");
  if (as_float) {
    // Adding 1u makes the sum an unsigned int, so 0xFFFF + 1 becomes 0x10000 and does not wrap
    // round to register 0.
    if (!IsHoldingRegister(address + 1u)) return c.reply.Error("a float needs two registers");
    SetHoldingFloat(c.sim.state(), address, NarrowToFloat(number));
  } else {
    long value = 0;
    // The range spans signed and unsigned 16-bit notation. -1 is stored as 0xFFFF, the same as
    // 65535, and -32768 as 0x8000.
    if (!ParseIntegerIn(c.Arg(3), -32768, 65535, &value)) {
      return c.reply.Error("16-bit integer expected (or a float with f)");
    }
    SetHoldingRegister(c.sim.state(), address,
                       static_cast<std::uint16_t>(static_cast<unsigned long>(value) & 0xFFFFu));
  }
  ReportRegister(c, address, as_float);
}

void GetRegister(Call& c) {
  long parsed = 0;
  // Reading takes input registers as well as holding registers, whereas SetRegister takes holding
  // registers only.
  if (!ParseIntegerIn(c.Arg(2), 0, 0xFFFF, &parsed) ||
      !(IsHoldingRegister(static_cast<unsigned>(parsed)) ||
        IsInputRegister(static_cast<unsigned>(parsed)))) {
    return c.reply.Error("register 0x%04X..0x%04X expected", kFirstInputRegister,
                         kLastHoldingRegister);
  }
  const auto address = static_cast<std::uint16_t>(parsed);
  const bool as_float = c.Arg(3) != nullptr && std::strcmp(c.Arg(3), "f") == 0;
  // The float form needs a holding register at both addresses, which is what ReportRegister relies
  // on.
  if (as_float && !(IsHoldingRegister(address) && IsHoldingRegister(address + 1u))) {
    return c.reply.Error("f reads a float of two holding registers");
  }
  ReportRegister(c, address, as_float);
}

void DoSet(Call& c) {
  // Has to come before the word count check, because the register form has four words and would be
  // refused there.
  if (c.Arg(1) != nullptr && std::strcmp(c.Arg(1), "reg") == 0) return SetRegister(c);
  // Exactly three words also guarantees that Arg(1) is not null for the lookup and the message
  // below.
  if (c.words.count != 3) return c.reply.Error("usage: set NAME VALUE | set reg ADDR VALUE[f]");
  const NamedValue* value = FindNamedValue(c.Arg(1));
  if (value == nullptr) return c.reply.Error("unknown value %s", c.Arg(1));
  double number = 0;
  if (value->type == ValueType::kFloat) {
    if (!ParseNumber(c.Arg(2), &number)) return c.reply.Error("number expected");
  } else {
    long integer = 0;
    // The limits come from the value's own table entry. They are applied here to integer types
    // only; a float goes on as it was read, nan and inf included.
    if (!ParseIntegerIn(c.Arg(2), static_cast<long>(value->min), static_cast<long>(value->max),
                        &integer)) {
      return c.reply.Error("integer %.0f..%.0f expected", value->min, value->max);
    }
    number = static_cast<double>(integer);
  }
  WriteNamedValue(c.sim.state(), *value, number);
  ReportValue(c, *value);
}

void DoGet(Call& c) {
  if (c.Arg(1) != nullptr && std::strcmp(c.Arg(1), "reg") == 0) return GetRegister(c);
  if (c.words.count != 2) return c.reply.Error("usage: get NAME | get reg ADDR [f]");
  const NamedValue* value = FindNamedValue(c.Arg(1));
  if (value == nullptr) return c.reply.Error("unknown value %s", c.Arg(1));
  ReportValue(c, *value);
}

// Stays in force until switched again, unlike the commands ending in -next, which set fields of
// that name.
void DoSilent(Call& c) {
  bool on = false;
  if (!ParseOnOff(c.Arg(1), &on)) return c.reply.Error("usage: silent on|off");
  c.sim.faults().silent = on;
  c.reply.Ok("silent %s", on ? "on" : "off");
}

void DoPlant(Call& c) {
  bool on = false;
  if (!ParseOnOff(c.Arg(1), &on)) return c.reply.Error("usage: plant on|off");
  c.sim.settings().plant_running = on;
  c.reply.Ok("plant %s", on ? "on" : "off");
}

void DoCorruptNext(Call& c) {
  c.sim.faults().corrupt_next = true;
  c.reply.Ok("corrupt-next");
}

void DoShortNext(Call& c) {
  long count = 0;
  // 0 is a real length here, so the unarmed state has to be a negative number; DoStatus
  // accordingly tests for >= 0. The usage text spells out the limit and must follow
  // kMaxFrameLength.
  if (!ParseIntegerIn(c.Arg(1), 0, static_cast<long>(kMaxFrameLength), &count)) {
    return c.reply.Error("usage: short-next N (0..256)");
  }
  c.sim.faults().short_next = static_cast<int>(count);
  c.reply.Ok("short-next %ld", count);
}

void DoExceptionNext(Call& c) {
  long code = 0;
  // Starts at 1 because 0 in exception_next stands for nothing armed, as DoStatus reads it.
  if (!ParseIntegerIn(c.Arg(1), 1, 255, &code))
    return c.reply.Error("usage: exception-next CODE (1..255)");
  c.sim.faults().exception_next = static_cast<std::uint8_t>(code);
  c.reply.Ok("exception-next %ld", code);
}

void DoDelayNext(Call& c) {
  long ms = 0;
  if (!ParseIntegerIn(c.Arg(1), 0, kMaxDelayMs, &ms)) return c.reply.Error("usage: delay-next MS");
  // The word is in milliseconds, the field in microseconds: 250 is stored as 250000. A delay of 0
  // is accepted and shows as not armed.
  c.sim.faults().delay_next = ms * 1000;
  c.reply.Ok("delay-next %ld", ms);
}

// "delay-function FN[@ADDR] MS" delays every reply to function FN (only
// those whose first register is ADDR, if given) by MS until
// "delay-function off".
void DoDelayFunction(Call& c) {
  ReplyFaults& f = c.sim.faults();
  const char* which = c.Arg(1);
  // "off" counts only when it is the last word; with anything after it the line falls through to
  // the usage error, since "off" is not a number.
  if (which != nullptr && std::strcmp(which, "off") == 0 && c.Arg(2) == nullptr) {
    f.delay_function = -1;
    f.delay_register = -1;
    f.delay_function_by = 0;
    return c.reply.Ok("delay-function off");
  }
  // Zeroed, and filled with at most seven characters, so the copied function number is always
  // terminated.
  char function_text[8] = {};
  const char* at = which != nullptr ? std::strchr(which, '@') : nullptr;
  const std::size_t function_length =
      which == nullptr
          ? 0
          : (at != nullptr ? static_cast<std::size_t>(at - which) : std::strlen(which));
  long function = 0;
  long first = -1;
  long ms = 0;
  // The order matters: the length is checked before the copy, and the copy is made before it is
  // parsed. The comma expression only lets memcpy stand in the chain. The fault fields are written
  // after every part has passed.
  const bool ok = function_length > 0 && function_length < sizeof function_text &&
                  (std::memcpy(function_text, which, function_length), true) &&
                  ParseIntegerIn(function_text, 1, 127, &function) &&
                  (at == nullptr || ParseIntegerIn(at + 1, 0, 0xFFFF, &first)) &&
                  ParseIntegerIn(c.Arg(2), 1, kMaxDelayMs, &ms) && c.Arg(3) == nullptr;
  if (!ok) return c.reply.Error("usage: delay-function FN[@ADDR] MS | delay-function off");
  f.delay_function = static_cast<int>(function);
  f.delay_register = first;
  f.delay_function_by = ms * 1000;
  if (first >= 0) return c.reply.Ok("delay-function %ld@0x%04lX %ld", function, first, ms);
  c.reply.Ok("delay-function %ld %ld", function, ms);
}

void DoLateTail(Call& c) {
  long ms = 0;
  // Used when the second word is absent; one that is present but wrong is an error and does not
  // fall back to this.
  long bytes = static_cast<long>(kDefaultLateTailBytes);
  if (!ParseIntegerIn(c.Arg(1), 1, kMaxDelayMs, &ms) ||
      (c.Arg(2) != nullptr && !ParseIntegerIn(c.Arg(2), 1, 255, &bytes))) {
    return c.reply.Error("usage: late-tail MS [BYTES]");
  }
  c.sim.faults().late_tail = ms * 1000;
  c.sim.faults().late_tail_bytes = static_cast<std::size_t>(bytes);
  c.reply.Ok("late-tail %ld %ld", ms, bytes);
}

void DoFlipNext(Call& c) {
  long bit = 0;
  // Bits are numbered across the longest frame: 256 * 8 - 1 = 2047 is the last.
  if (!ParseIntegerIn(c.Arg(1), 0, static_cast<long>(kMaxFrameLength * 8 - 1), &bit)) {
    return c.reply.Error("usage: flip-next BIT (0..2047)");
  }
  c.sim.faults().flip_bit_next = bit;
  c.reply.Ok("flip-next %ld", bit);
}

// Before and after are separate fields, so two commands can arm both. Each command replaces only
// the count on its own side.
void DoNoiseNext(Call& c) {
  long count = 0;
  const bool before = c.Arg(2) != nullptr && std::strcmp(c.Arg(2), "before") == 0;
  const bool after = c.Arg(2) != nullptr && std::strcmp(c.Arg(2), "after") == 0;
  if (!ParseIntegerIn(c.Arg(1), 1, static_cast<long>(kMaxFrameLength), &count) ||
      !(before || after)) {
    return c.reply.Error("usage: noise-next N before|after");
  }
  (before ? c.sim.faults().noise_before_next : c.sim.faults().noise_after_next) =
      static_cast<std::size_t>(count);
  c.reply.Ok("noise-next %ld %s", count, before ? "before" : "after");
}

void DoCorruptRate(Call& c) {
  long percent = 0;
  if (!ParseIntegerIn(c.Arg(1), 0, 100, &percent)) {
    return c.reply.Error("usage: corrupt-rate PERCENT (0..100)");
  }
  c.sim.faults().corrupt_percent = static_cast<int>(percent);
  c.reply.Ok("corrupt-rate %ld", percent);
}

void DoNoise(Call& c) {
  long count = 0;
  if (!ParseIntegerIn(c.Arg(1), 1, static_cast<long>(kMaxFrameLength), &count)) {
    return c.reply.Error("usage: noise N (1..256)");
  }
  // This one acts during the command itself, which is why it needs the time and can fail after its
  // words were accepted.
  if (!c.sim.SendNoise(static_cast<std::size_t>(count), c.now))
    return c.reply.Error("write failed");
  c.reply.Ok("noise %ld", count);
}

void DoAddress(Call& c) {
  std::uint8_t address = 0;
  // Without a second word the command is a query and changes nothing.
  if (c.Arg(1) == nullptr) return c.reply.Ok("address %02X", c.sim.settings().address);
  if (!ParseAddressByte(c.Arg(1), &address)) return c.reply.Error("usage: address HH");
  c.sim.settings().address = address;
  c.reply.Ok("address %02X", address);
}

// Gives everything on one line for scripts to read. The "armed" list names each pending fault or
// says " none", and the condition for " none" repeats the tests above it, so a new fault has to be
// added in both places. The corrupt-rate and delay-function settings are not shown.
void DoStatus(Call& c) {
  const Simulator& sim = c.sim;
  const ReplyFaults& f = c.sim.faults();
  const Measurements& m = c.sim.state().m;
  const SimCounters& n = sim.counters();
  c.reply.Ok(
      "address %02X mode %u silent %s plant %s in %lu out %lu bad %lu ignored %lu"
      " armed%s%s%s%s%s%s%s%s pending %s"
      " p1 %.2f p2 %.2f tg %.1f q %.1f svrl_calc %u svrl_act %u valves 0x%02X failure %u"
      " mains %u battery %.2f",
      c.sim.settings().address, m.mode, f.silent ? "on" : "off",
      c.sim.settings().plant_running ? "on" : "off", n.in, n.out, n.bad, n.ignored,
      f.corrupt_next ? " corrupt" : "", f.short_next >= 0 ? " short" : "",
      f.exception_next != 0 ? " exception" : "", f.delay_next > 0 ? " delay" : "",
      f.late_tail > 0 ? " late-tail" : "", f.flip_bit_next >= 0 ? " flip" : "",
      f.noise_before_next + f.noise_after_next > 0 ? " noise" : "",
      (f.corrupt_next || f.short_next >= 0 || f.exception_next != 0 || f.delay_next > 0 ||
       f.late_tail > 0 || f.flip_bit_next >= 0 || f.noise_before_next + f.noise_after_next > 0)
          ? ""
          : " none",
      c.sim.ReplyPending() ? "yes" : "no", static_cast<double>(m.p1), static_cast<double>(m.p2),
      static_cast<double>(m.tg), static_cast<double>(m.q), m.svrl_calc, m.svrl_act, m.valves,
      m.failure, c.sim.state().mains, static_cast<double>(m.battery));
}

// Only raises the flag. RunCommand passes it on, so the caller can still deliver "bye" before it
// stops.
void DoQuit(Call& c) {
  c.quit = true;
  c.reply.Ok("bye");
}

// Declared early because kCommands points to DoHelp, while DoHelp itself walks kCommands.
void DoHelp(Call& c);

// One row of the command table. `usage` is the text that help prints; the handlers carry their own
// wording for errors, so a changed syntax has to be edited in both.
struct Command {
  const char* name;
  const char* usage;
  void (*run)(Call&);
};

// Every command the simulator takes; README.md lists the same.
const Command kCommands[] = {
    {"set", "set NAME VALUE | set reg ADDR VALUE[f]", DoSet},
    {"get", "get NAME | get reg ADDR [f]", DoGet},
    {"silent", "silent on|off", DoSilent},
    {"corrupt-next", "corrupt-next", DoCorruptNext},
    {"short-next", "short-next N", DoShortNext},
    {"exception-next", "exception-next CODE", DoExceptionNext},
    {"delay-next", "delay-next MS", DoDelayNext},
    {"delay-function", "delay-function FN[@ADDR] MS|off", DoDelayFunction},
    {"late-tail", "late-tail MS [BYTES]", DoLateTail},
    {"flip-next", "flip-next BIT", DoFlipNext},
    {"noise-next", "noise-next N before|after", DoNoiseNext},
    {"corrupt-rate", "corrupt-rate PERCENT", DoCorruptRate},
    {"noise", "noise N", DoNoise},
    {"address", "address [HH]", DoAddress},
    {"plant", "plant on|off", DoPlant},
    {"status", "status", DoStatus},
    {"help", "help", DoHelp},
    {"quit", "quit", DoQuit},
};

void DoHelp(Call& c) {
  char text[kCommandReplyCapacity];
  std::size_t used = 0;
  for (const Command& command : kCommands) {
    const int n =
        std::snprintf(text + used, sizeof text - used, "%s%s", used ? "; " : "", command.usage);
    // snprintf returns the length it wanted, so a result that reaches the space left means the
    // text was cut. Stopping here keeps `used` inside the buffer.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof text - used) break;
    used += static_cast<std::size_t>(n);
  }
  char names[320];
  FormatNamedValueList(names, sizeof names);
  c.reply.Ok("%s; values: %s", text, names);
}

}  // namespace

// Returns with quit set only after a handler asked for it; each of the error paths returns the
// default, false.
CommandOutcome RunCommand(Simulator& sim, const char* line, Micros now, char* reply,
                          std::size_t capacity) {
  Reply out(reply, capacity);
  const Words words = SplitWords(line);
  // A blank line gets an error answer but no log entry. Past this point word[0] is known to exist.
  if (words.count == 0) {
    out.Error("empty command");
    return {};
  }
  // Logged before it runs, so the log shows a command ahead of what it causes. Commands refused
  // below are logged too.
  sim.LogText(kLogCommand, line, now);
  // SplitWords cuts silently, so without this check a shortened line could run with a wrong last
  // word.
  if (words.too_many || std::strlen(line) >= kCommandLineCapacity) {
    out.Error("command too long");
    return {};
  }
  for (const Command& command : kCommands) {
    // The whole name must match, in lower case, so "noise" is not taken for "noise-next".
    if (std::strcmp(command.name, words.word[0]) == 0) {
      Call call{sim, words, now, out};
      command.run(call);
      return {call.quit};
    }
  }
  out.Error("unknown command %s (try help)", words.word[0]);
  return {};
}

}  // namespace regsim
