/*
 * Plays a Hayes-style modem between the serial line and the simulated slave. In command mode
 * received bytes are gathered into AT lines, which change the profile, dial or hang up; online
 * they go through to the slave, apart from pluses held back as a possible escape. A dial ends in
 * DialResult, at once or after a delay, and every modem answer leaves through Result. Advance does
 * what depends on time alone, and NextDeadline must name the same moments for it to be called in
 * time. Being online implies a connection, but an escape leaves the connection up in command mode.
 */
#include "modem_front.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command_table.h"

namespace regsim {
namespace {

constexpr const char* kLogModem = "modem";  // AT commands and results as log lines

struct NumericCode {
  const char* text;
  int code;
};

// Result texts are looked up here by exact match, rate included, so the wording has to stay the
// same as what Result is given.
constexpr NumericCode kNumericCodes[] = {
    {"OK", 0},        {"CONNECT", 1},       {"RING", 2},          {"NO CARRIER", 3},
    {"ERROR", 4},     {"CONNECT 1200", 5},  {"NO DIALTONE", 6},   {"BUSY", 7},
    {"NO ANSWER", 8}, {"CONNECT 2400", 10}, {"CONNECT 4800", 11}, {"CONNECT 9600", 12},
};

// The numeric form of a result; a CONNECT at another rate is plain CONNECT.
int NumericCodeOf(const char* text) {
  for (const NumericCode& row : kNumericCodes) {
    if (std::strcmp(row.text, text) == 0) return row.code;
  }
  // "CONNECT 300" has no row and becomes 1; a text that is no known result counts as ERROR, 4.
  return std::strncmp(text, "CONNECT", 7) == 0 ? 1 : 4;
}

// Moves `p` past the digits it reads. Without a digit it returns 0 and stays put, which is why
// "ATE" means the same as "ATE0".
int ReadNumber(const char*& p) {
  int value = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) value = value * 10 + (*p++ - '0');
  return value;
}

bool EqualsIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) !=
        std::toupper(static_cast<unsigned char>(*b)))
      return false;
  }
  // True only if both strings ended together: "bus" against "busy" compares the terminator with
  // 'y'.
  return *a == *b;
}

}  // namespace

void ModemFront::Receive(const std::uint8_t* bytes, std::size_t count, Micros now) {
  // The read that aborts a dial is used up by it: its bytes are neither echoed nor taken as a
  // command. DialResult is not reached, so the fleet does not count the call.
  if (dialling_ && count > 0) {
    // A key press ends the dialling.
    dialling_ = false;
    sim_.LogText(kLogModem, "dial aborted", now);
    Result("NO CARRIER", now);
    return;
  }
  if (!online_) {
    // The modem echoes in command mode, as the whole read came.
    if (profile_.echo && count > 0) sink_.WriteOnce(bytes, count);
    // The echo was decided before these bytes run, so a read that holds ATE0 is itself still
    // echoed.
    for (std::size_t i = 0; i < count; ++i) CommandByte(static_cast<char>(bytes[i]), now);
    return;
  }
  // `start` marks the first byte of this read that is neither passed on nor held. Plain data
  // collects from there and goes to the slave in one piece after the loop.
  std::size_t start = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const bool plus = bytes[i] == '+';
    // Second and third pluses may come in later reads; no silence is asked between them.
    const bool escapeGoesOn = plus && pluses_ > 0 && pluses_ < 3;
    // A first plus counts only at the start of a read and after guard_ of silence. In "12+" it is
    // data, because bytes came just before it.
    const bool escapeStarts = plus && pluses_ == 0 && i == start && now - last_data_ >= guard_;
    if (escapeStarts || escapeGoesOn) {
      if (i > start) sim_.Receive(bytes + start, i - start, now);
      ++pluses_;
      plus_at_ = now;
      start = i + 1;
      continue;
    }
    // Anything else after held pluses makes them data.
    if (pluses_ > 0) PassHeldPluses(now);
  }
  if (count > start) sim_.Receive(bytes + start, count - start, now);
  if (count > 0) last_data_ = now;
}

// Hands held pluses to the slave when they prove to be data. They arrived before the byte that
// settled it, so this has to run before that byte is passed on. A fourth plus settles it as well:
// the three held go first, then the fourth follows as data.
void ModemFront::PassHeldPluses(Micros now) {
  const std::uint8_t pluses[3] = {'+', '+', '+'};
  sim_.Receive(pluses, static_cast<std::size_t>(pluses_), now);
  pluses_ = 0;
}

// The hang-up is handled first: it clears online_ and the held pluses, so an escape due at the
// same moment does not answer OK on a call that is gone.
void ModemFront::Advance(Micros now) {
  // A hangup_due_ of 0 stands for no hang-up planned.
  if (connection_ && hangup_due_ != 0 && now >= hangup_due_) {
    hangup_due_ = 0;
    FarEndHangsUp(now);
  }
  if (dialling_ && now >= dial_due_) {
    dialling_ = false;
    DialResult(now);
  }
  // The escape needs silence after the third plus too. A byte arriving earlier makes Receive
  // release the pluses, so a count still at 3 here means nothing followed.
  if (online_ && pluses_ == 3 && now - plus_at_ >= guard_) {
    pluses_ = 0;
    // connection_ stays set, which is what lets ATO return to the call.
    online_ = false;
    sim_.LogText(kLogModem, "escape, command mode", now);
    Result("OK", now);
  }
}

// Reports a time only under the conditions on which Advance acts. If the two drift apart, an event
// comes late or the caller wakes for nothing. kNoDeadline has to be later than real times for the
// choice of the smaller value to work.
Micros ModemFront::NextDeadline() const {
  if (dialling_) return dial_due_;
  const Micros hangup = connection_ && hangup_due_ != 0 ? hangup_due_ : kNoDeadline;
  const Micros escape = online_ && pluses_ == 3 ? plus_at_ + guard_ : kNoDeadline;
  return hangup < escape ? hangup : escape;
}

void ModemFront::CommandByte(char c, Micros now) {
  if (c == '\r') {
    line_[length_] = '\0';
    // A line that was too long is dropped whole and without a result, since its cut form could be
    // a different command.
    if (!overflow_) CommandLine(line_, now);
    length_ = 0;
    overflow_ = false;
    return;
  }
  // Skipping the line feed lets a line end in CR LF without the LF becoming the start of the next
  // command.
  if (c == '\n' || c == '\0') return;
  if (length_ + 1 < sizeof line_) {
    line_[length_++] = c;
  } else {
    overflow_ = true;
  }
}

void ModemFront::CommandLine(char* line, Micros now) {
  // A command starts at its "AT"; what stands before it (an escape sent in
  // command mode, noise) is not part of it.
  char* at = nullptr;
  // The search runs on to the last "AT" in the line: "+++ATH" and "ATEATH" both run as ATH. A line
  // without one gets no answer.
  for (char* p = line; p[0] != '\0' && p[1] != '\0'; ++p) {
    if (std::toupper(static_cast<unsigned char>(p[0])) == 'A' &&
        std::toupper(static_cast<unsigned char>(p[1])) == 'T') {
      at = p;
    }
  }
  if (at == nullptr) return;
  for (char* p = at; *p != '\0'; ++p)
    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  sim_.LogText(kLogModem, at, now);
  const char* rest = at + 2;
  // ATO is recognised only directly after the "AT" and ends the line.
  if (*rest == 'O') {
    if (!connection_) {
      Result("NO CARRIER", now);
      return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "CONNECT %u", rate_);
    Result(text, now);
    online_ = true;
    // Restarts the guard time, so that pluses sent right after the return are data.
    last_data_ = now;
    return;
  }
  // Settings and ATZ, ATH in any order, up to a dial.
  while (*rest != '\0') {
    // The rest of the line is the dial string, with its T or P. No OK follows; the dial's own
    // result answers the line.
    if (*rest == 'D') {
      std::snprintf(dialled_, sizeof dialled_, "%s", rest + 1);
      if (dial_delay_ > 0) {
        dialling_ = true;
        dial_due_ = now + dial_delay_;
      } else {
        DialResult(now);
      }
      return;
    }
    if (*rest == 'H') {
      ++rest;
      // Called only to step over the digit of "H0"; the value does not matter.
      ReadNumber(rest);
      connection_ = false;
      hangup_due_ = 0;
      continue;
    }
    if (*rest == 'Z') {
      ++rest;
      ReadNumber(rest);
      // Undoes settings made earlier in the same line: "E0Z" ends with the stored echo.
      profile_ = stored_;
      continue;
    }
    // Skips one character at a time, so "L2" takes two rounds and the line still ends in OK. The
    // step also guarantees that the loop moves on.
    if (!ApplySettings(rest, profile_)) ++rest;  // anything else is taken as it is
  }
  Result("OK", now);
}

// Reads one setting at `rest` and moves past it. False means nothing was read and `rest` has not
// moved, so the caller must skip the character or give up. The profile is a parameter so that AT
// lines can change the live one and the profile command a copy.
bool ModemFront::ApplySettings(const char*& rest, ModemProfile& profile) {
  const char c = *rest;
  if (c == '&') {
    const char letter = rest[1];
    if (letter == '\0') return false;
    rest += 2;
    const int value = ReadNumber(rest);
    if (letter == 'C') profile.dcd = value;
    if (letter == 'D') profile.dtr = value;
    // Other letters after '&' are read with their number and have no effect.
    if (letter == 'F') profile = ModemProfile{};
    return true;
  }
  if (c != 'E' && c != 'V' && c != 'Q' && c != 'X' && c != 'S') return false;
  ++rest;
  if (c == 'S') {
    // S registers are accepted and not kept: "S7=45", "S0?".
    ReadNumber(rest);
    if (*rest == '=') {
      ++rest;
      ReadNumber(rest);
    } else if (*rest == '?') {
      ++rest;
    }
    return true;
  }
  const int value = ReadNumber(rest);
  if (c == 'E') profile.echo = value != 0;
  if (c == 'V') profile.numeric = value == 0;
  if (c == 'Q') profile.quiet = value != 0;
  if (c == 'X') profile.x = value;
  return true;
}

void ModemFront::DialResult(Micros now) {
  DialAnswer answer = answer_;
  const FleetSite* site = nullptr;
  if (!fleet_.Empty()) {
    // A fleet that holds sites overrides the fixed answer_. Routing happens when the dial ends,
    // and this is where the call is counted.
    const RoutedDial routed = fleet_.Route(dialled_);
    answer = routed.answer;
    site = routed.site;
    char note[96];
    std::snprintf(note, sizeof note, "route %s -> %s", dialled_,
                  site == nullptr ? "no site" : site->number.c_str());
    sim_.LogText(kLogModem, note, now);
  }
  switch (answer) {
    case DialAnswer::Connect: {
      // The site has to be in place before CONNECT goes out, as the caller may send its first
      // request right after it.
      if (site != nullptr) TakeSite(*site, now);
      char text[32];
      std::snprintf(text, sizeof text, "CONNECT %u", rate_);
      Result(text, now);
      online_ = true;
      connection_ = true;
      last_data_ = now;
      pluses_ = 0;
      return;
    }
    case DialAnswer::Busy:
      Result("BUSY", now);
      return;
    case DialAnswer::NoCarrier:
      Result("NO CARRIER", now);
      return;
    case DialAnswer::NoDialtone:
      Result("NO DIALTONE", now);
      return;
    case DialAnswer::NoAnswer:
      Result("NO ANSWER", now);
      return;
  }
}

// Makes the one simulator play the called site. The state found at the first routed call is kept
// as a base and restored at each later one, so the settings of one site do not carry over to the
// next. Changes made to the state after that first call are lost for the same reason.
void ModemFront::TakeSite(const FleetSite& site, Micros now) {
  if (!base_taken_) base_ = sim_.state();
  base_taken_ = true;
  sim_.state() = base_;
  sim_.settings().address = site.address;
  sim_.faults().silent = site.behaviour == SiteBehaviour::Silent;
  for (const std::string& setting : site.settings) {
    char reply[kCommandReplyCapacity];
    // Qualified, because the plain name would find the member RunCommand, which knows only modem
    // commands.
    regsim::RunCommand(sim_, setting.c_str(), now, reply, sizeof reply);
  }
  // Assigned for every site, so a hang-up time left by an earlier call is cleared. With hangup:2.5
  // the call ends 2500000 microseconds after `now`.
  hangup_due_ = site.behaviour == SiteBehaviour::HangsUp ? now + site.hangUpAfter : 0;
}

// Ends the call from the other side, for Advance when the time is up and for the hangup command.
// Held pluses are discarded, and clearing hangup_due_ stops a planned hang-up from following a
// commanded one.
void ModemFront::FarEndHangsUp(Micros now) {
  online_ = false;
  connection_ = false;
  pluses_ = 0;
  hangup_due_ = 0;
  sim_.LogText(kLogModem, "far end hangs up", now);
  Result("NO CARRIER", now);
}

bool ModemFront::RunFleetCommand(const char* line, int count, const char* word, char* reply,
                                 std::size_t capacity) {
  if (count == 2) {
    // The string Describe returns lives until the end of this statement, long enough for snprintf
    // to copy it.
    std::snprintf(reply, capacity, "ok fleet: %s",
                  fleet_.Empty() ? "empty" : fleet_.Describe().c_str());
  } else if (EqualsIgnoringCase(word, "clear")) {
    fleet_.Clear();
    std::snprintf(reply, capacity, "ok fleet cleared");
  } else {
    // Finds where the site begins in the uncut line, so its settings reach Add in full. "modem
    // fleet" has no digit in it, so a word with a digit is not found too early.
    const char* site = std::strstr(line, word);
    std::string error;
    if (!fleet_.Add(site, &error)) {
      std::snprintf(reply, capacity, "error fleet %s", error.c_str());
      return true;
    }
    std::snprintf(reply, capacity, "ok fleet site %s", site);
  }
  return true;
}

// The text is reduced for X0 before it is turned into a number: with V0, "CONNECT 9600" goes out
// as 12, but as 1 under X0. A quiet modem writes nothing to the line, yet the log still shows the
// result.
void ModemFront::Result(const char* text, Micros now) {
  // X0 knows only the basic results, and CONNECT without its rate.
  if (profile_.x == 0) {
    if (std::strcmp(text, "BUSY") == 0 || std::strcmp(text, "NO DIALTONE") == 0 ||
        std::strcmp(text, "NO ANSWER") == 0) {
      text = "NO CARRIER";
    } else if (std::strncmp(text, "CONNECT", 7) == 0) {
      text = "CONNECT";
    }
  }
  char note[80];
  std::snprintf(note, sizeof note, profile_.quiet ? "-> (quiet) %s" : "-> %s", text);
  sim_.LogText(kLogModem, note, now);
  if (profile_.quiet) return;
  char line[64];
  const int length = profile_.numeric
                         ? std::snprintf(line, sizeof line, "%d\r", NumericCodeOf(text))
                         : std::snprintf(line, sizeof line, "\r\n%s\r\n", text);
  if (length <= 0) return;
  sink_.WriteOnce(reinterpret_cast<const std::uint8_t*>(line), static_cast<std::size_t>(length));
}

// Returns false, with `reply` untouched, if the first word is not "modem"; otherwise the line is
// handled here and `reply` holds an ok or an error.
bool ModemFront::RunCommand(const char* line, Micros now, char* reply, std::size_t capacity) {
  char words[3][24] = {};
  const int count = std::sscanf(line, "%23s %23s %23s", words[0], words[1], words[2]);
  if (count < 1 || !EqualsIgnoringCase(words[0], "modem")) return false;
  auto state = [&] {
    const char* mode = online_ ? "online" : (connection_ ? "connected, command mode" : "idle");
    std::snprintf(reply, capacity, "ok modem %s, echo %s, %s, results %s, X%d, &C%d, &D%d", mode,
                  profile_.echo ? "on" : "off", profile_.numeric ? "numeric" : "verbose",
                  profile_.quiet ? "off" : "on", profile_.x, profile_.dcd, profile_.dtr);
  };
  if (count == 1) {
    state();
  } else if (EqualsIgnoringCase(words[1], "hangup")) {
    if (!connection_) {
      std::snprintf(reply, capacity, "error no call to hang up");
      return true;
    }
    FarEndHangsUp(now);
    std::snprintf(reply, capacity, "ok hung up");
  } else if (EqualsIgnoringCase(words[1], "fleet")) {
    return RunFleetCommand(line, count, words[2], reply, capacity);
  } else if (EqualsIgnoringCase(words[1], "profile") && count >= 3) {
    // AT settings without the "AT": "E0V0Q1X0&C0&D0".
    ModemProfile profile = stored_;
    for (char* p = words[2]; *p != '\0'; ++p)
      *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    const char* rest = words[2];
    while (*rest != '\0') {
      if (!ApplySettings(rest, profile)) {
        std::snprintf(reply, capacity,
                      "error profile: E V Q X &C &D settings, such as E0V0Q1X0&C0&D0");
        return true;
      }
    }
    stored_ = profile;
    // Takes effect at once, without waiting for an ATZ.
    profile_ = profile;
    sim_.LogText(kLogModem, "stored profile set", now);
    state();
  } else if (EqualsIgnoringCase(words[1], "delay") && count >= 3) {
    const long ms = std::strtol(words[2], nullptr, 10);
    if (ms < 0 || ms > 120000) {
      std::snprintf(reply, capacity, "error delay 0..120000 ms");
      return true;
    }
    // Milliseconds to microseconds. A dial already under way keeps the time it was given.
    dial_delay_ = static_cast<Micros>(ms) * 1000;
    std::snprintf(reply, capacity, "ok a dial takes %ld ms", ms);
  } else if (EqualsIgnoringCase(words[1], "answer") && count >= 3) {
    if (EqualsIgnoringCase(words[2], "connect")) {
      answer_ = DialAnswer::Connect;
    } else if (EqualsIgnoringCase(words[2], "busy")) {
      answer_ = DialAnswer::Busy;
    } else if (EqualsIgnoringCase(words[2], "nocarrier")) {
      answer_ = DialAnswer::NoCarrier;
    } else if (EqualsIgnoringCase(words[2], "nodialtone")) {
      answer_ = DialAnswer::NoDialtone;
    } else if (EqualsIgnoringCase(words[2], "noanswer")) {
      answer_ = DialAnswer::NoAnswer;
    } else {
      std::snprintf(reply, capacity, "error answer connect|busy|nocarrier|nodialtone|noanswer");
      return true;
    }
    char rate[24] = {};
    // The rate is an optional fourth word. Without it rate_ keeps its last value.
    if (answer_ == DialAnswer::Connect && std::sscanf(line, "%*s %*s %*s %23s", rate) == 1) {
      const long value = std::strtol(rate, nullptr, 10);
      if (value <= 0 || value > 115200) {
        std::snprintf(reply, capacity, "error rate 1..115200");
        return true;
      }
      rate_ = static_cast<unsigned>(value);
    }
    std::snprintf(reply, capacity, "ok next dial: %s", words[2]);
  } else {
    std::snprintf(
        reply, capacity,
        "error modem [answer connect [RATE]|busy|nocarrier|nodialtone|noanswer | delay MS | "
        "hangup | profile SETTINGS | fleet [clear | NUMBER ADDRESS BEHAVIOUR ...]]");
  }
  return true;
}

}  // namespace regsim
