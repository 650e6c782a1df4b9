/*
 * Plays a modem behind a serial port: Write takes bytes as data while online_ is set and otherwise
 * gathers them into AT command lines, whose answers wait in input_ until Read fetches them. call_
 * says that a connection stands and online_ that bytes pass through it, so after an escape the
 * call goes on while commands are taken. The clock is only looked at during calls, so a pending
 * escape takes effect at a Read. The helpers below Read expect mutex_ to be held.
 */
#include "fakes/hayes_profile_modem.h"

#include <cctype>
#include <cstring>

namespace {

struct Code {
  const char* verbose;
  const char* numeric;
  bool basic;  // given under X0 as well
};

constexpr Code kCodes[] = {
    {"OK", "0", true},
    {"CONNECT", "1", true},
    {"RING", "2", true},
    {"NO CARRIER", "3", true},
    {"ERROR", "4", true},
    {"CONNECT 1200", "5", false},
    {"NO DIALTONE", "6", false},
    {"BUSY", "7", false},
    {"NO ANSWER", "8", false},
    {"CONNECT 2400", "10", false},
    {"CONNECT 4800", "11", false},
    {"CONNECT 9600", "12", false},
};

// Null for a text outside the table, such as "CONNECT 14400"; Result then answers 4 in numeric
// form.
const Code* CodeOf(const std::string& verbose) {
  for (const Code& code : kCodes) {
    if (verbose == code.verbose) return &code;
  }
  return nullptr;
}

}  // namespace

DeviceOutcome HayesProfileModem::Open(const char*) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (open_ || openFails) return DeviceOutcome::Busy;
  open_ = true;
  ++opens;
  // A call that outlived Close, with &D other than 2, keeps its settings; otherwise the stored
  // profile is loaded.
  if (!call_) profile_ = stored;
  return DeviceOutcome::Ok;
}

void HayesProfileModem::FlushAndPurge() {
  std::lock_guard<std::mutex> guard(mutex_);
  input_.clear();
}

void HayesProfileModem::Close() {
  std::lock_guard<std::mutex> guard(mutex_);
  open_ = false;
  // The port's close drops DTR.
  if (call_ && profile_.d == 2) {
    call_ = false;
    online_ = false;
  }
}

int HayesProfileModem::CarrierDetect() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!reportsDcd || !open_) return -1;
  // &C0 shows carrier permanently; other values follow call_, so it stays on in command mode after
  // an escape.
  return profile_.c == 0 || call_ ? 1 : 0;
}

bool HayesProfileModem::SetDtr(bool on) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!dtrWorks || !open_) return false;
  dtrLog.push_back((on ? "on " : "off ") + std::to_string(now_.load()));
  if (!on && call_ && profile_.d == 2) {
    call_ = false;
    online_ = false;
    // Without this a later Read could add an OK after NO CARRIER.
    escapePending_ = false;
    Result("NO CARRIER");
  }
  return true;
}

void HayesProfileModem::FarEndHangsUp() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!call_) return;
  call_ = false;
  online_ = false;
  Result("NO CARRIER");
}

void HayesProfileModem::FarEndSends(const std::string& bytes) {
  std::lock_guard<std::mutex> guard(mutex_);
  input_.push_back(bytes);
}

std::vector<std::string> HayesProfileModem::TakeWritten() {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<std::string> taken;
  taken.swap(written_);
  return taken;
}

bool HayesProfileModem::Write(const std::uint8_t* bytes, std::uint32_t count) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!open_) return false;
  const std::string text(reinterpret_cast<const char*>(bytes), count);
  const std::uint32_t now = now_.load();
  if (online_) {
    // The three characters must come in one Write after a pause: with s12Ms at 1000 and the last
    // data at 5000, from 6000 on.
    if (text == "+++" && now - lastData_ >= s12Ms) {
      escapePending_ = true;
      escapeAt_ = now;
    } else {
      escapePending_ = false;  // data within the guard: no escape
    }
    written_.push_back(text);
    lastData_ = now;
    return true;
  }
  if (!present) {
    written_.push_back(text.back() == '\r' ? text.substr(0, text.size() - 1) : text);
    return true;
  }
  if (profile_.echo) Push(text);
  for (char c : text) {
    if (c != '\r') {
      // Unfinished text stays in command_, so "AT" and then "Z\r" run as ATZ.
      command_ += c;
      continue;
    }
    written_.push_back(command_);
    std::string line;
    line.swap(command_);
    CommandLine(line);
  }
  if (!command_.empty() && command_.find("AT") == std::string::npos &&
      command_.find("at") == std::string::npos) {
    // Not a command ("+++" in command mode): nothing the modem acts on.
    written_.push_back(command_);
    command_.clear();
  }
  return true;
}

bool HayesProfileModem::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) {
  std::lock_guard<std::mutex> guard(mutex_);
  *got = 0;
  if (!open_) return false;
  CheckEscape();
  if (input_.empty()) return true;
  std::string& chunk = input_.front();
  // One chunk per call at most: "\r\nOK\r\n" queued whole and read with count 4 gives 4 bytes,
  // then 2.
  const std::size_t n = chunk.size() < count ? chunk.size() : count;
  chunk.copy(reinterpret_cast<char*>(buffer), n);
  chunk.erase(0, n);
  if (chunk.empty()) input_.pop_front();
  *got = static_cast<std::uint32_t>(n);
  return true;
}

void HayesProfileModem::CheckEscape() {
  // Data written during the wait has already cleared escapePending_. call_ is left set, so ATO can
  // go back online.
  if (!escapePending_ || now_.load() - escapeAt_ < s12Ms) return;
  escapePending_ = false;
  online_ = false;
  Result("OK");
}

void HayesProfileModem::CommandLine(const std::string& raw) {
  std::string line;
  for (char c : raw) line += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::size_t at = line.find("AT");
  if (at == std::string::npos) return;
  if (ignoreCommands > 0) {
    --ignoreCommands;
    return;
  }
  if (!refuse.empty() && line.find(refuse) != std::string::npos) {
    Result("ERROR");
    return;
  }
  const std::string body = line.substr(at + 2);
  // Replaces the answer to set-up lines: ATE0V1 gets it and leaves the profile unchanged, while
  // AT, ATZ, ATD and ATH are handled below.
  if (!setUpResult.empty() && !body.empty() && body != "Z" && body[0] != 'D' && body[0] != 'H') {
    if (setUpResult.rfind("CONNECT", 0) == 0) {
      call_ = true;
      online_ = true;
      lastData_ = now_.load();
    }
    Result(setUpResult);
    return;
  }
  if (!body.empty() && body[0] == 'D') {
    const Code* code = CodeOf(dialResult);
    std::string result = dialResult;
    // Under X0 "CONNECT 9600" becomes "CONNECT" and "BUSY" becomes "NO CARRIER"; a text outside
    // the table is passed unchanged.
    if (profile_.x == 0 && code != nullptr && !code->basic) {
      result = result.rfind("CONNECT", 0) == 0 ? "CONNECT" : "NO CARRIER";
    }
    if (result.rfind("CONNECT", 0) == 0) {
      call_ = true;
      online_ = true;
      lastData_ = now_.load();
    }
    Result(result);
    return;
  }
  // One letter and at most one digit per turn, a missing digit counting as 0: &D2 sets d to 2 and
  // E turns echo off. S12=50 falls apart into S1, 2, =5 and 0, none of which matches a branch.
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    const bool amp = c == '&' && i + 1 < body.size();
    const char letter = amp ? body[++i] : c;
    int value = 0;
    if (i + 1 < body.size() && std::isdigit(static_cast<unsigned char>(body[i + 1]))) {
      value = body[++i] - '0';
    }
    if (amp && letter == 'C') {
      profile_.c = value;
    } else if (amp && letter == 'D') {
      profile_.d = value;
    } else if (letter == 'Z') {
      profile_ = stored;
    } else if (letter == 'E') {
      profile_.echo = value != 0;
    } else if (letter == 'V') {
      profile_.verbose = value != 0;
    } else if (letter == 'Q') {
      profile_.quiet = value != 0;
    } else if (letter == 'X') {
      profile_.x = value;
    } else if (letter == 'H') {
      call_ = false;
    } else if (letter == 'O' && call_) {
      online_ = true;
    }  // anything else (S registers, &K ...) is taken as it is
  }
  // One answer per line, given under the new settings: ATQ1 gets none and ATV0 gets "0" and a
  // carriage return.
  Result("OK");
}

void HayesProfileModem::Result(const std::string& verbose) {
  if (profile_.quiet) return;
  if (profile_.verbose) {
    Push("\r\n" + verbose + "\r\n");
    return;
  }
  const Code* code = CodeOf(verbose);
  Push(std::string(code != nullptr ? code->numeric : "4") + "\r");
}

// Chunks set how much a single Read can return; chunkSize 0 queues the answer whole.
void HayesProfileModem::Push(const std::string& bytes) {
  if (chunkSize == 0) {
    input_.push_back(bytes);
    return;
  }
  for (std::size_t i = 0; i < bytes.size(); i += chunkSize)
    input_.push_back(bytes.substr(i, chunkSize));
}
