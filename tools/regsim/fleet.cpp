/*
 * Turns fleet lines into a table of sites and answers each dial from it. Add parses a whole line
 * into a local site and touches the table only once the last word is accepted, so a refused line
 * changes nothing. Numbers are reduced to bare digits both when stored and when dialled, which
 * lets Route compare them whatever prefixes or dashes the dial string has. Route counts the calls
 * of a site, and that count decides when a refusing number starts to connect.
 */
#include "fleet.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace regsim {
namespace {

// The whole text has to be a number: "3x" stops strtol before the end and is refused. `value` is
// written only on success.
bool ParseCount(const std::string& text, long low, long high, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

// May leave `site` partly filled when it returns false: busy:0 sets the behaviour before its count
// is refused. Add then drops the site.
bool ParseBehaviour(const std::string& word, FleetSite* site) {
  const std::size_t colon = word.find(':');
  const std::string name = word.substr(0, colon);
  const std::string argument = colon == std::string::npos ? std::string() : word.substr(colon + 1);
  long count = 0;
  if (name == "answers" && argument.empty()) {
    site->behaviour = SiteBehaviour::Answers;
  } else if (name == "silent" && argument.empty()) {
    site->behaviour = SiteBehaviour::Silent;
  } else if (name == "busy" || name == "noanswer") {
    site->behaviour = name == "busy" ? SiteBehaviour::Busy : SiteBehaviour::NoAnswer;
    // Without an argument the count stays 0, which Route takes as every call.
    if (!argument.empty() && !ParseCount(argument, 1, 1000, &count)) return false;
    site->firstCalls = static_cast<int>(count);
  } else if (name == "hangup") {
    char* end = nullptr;
    const double seconds = std::strtod(argument.c_str(), &end);
    // The range is tested in negated form so that NaN, which strtod can return, is refused as
    // well.
    if (argument.empty() || *end != '\0' || !(seconds > 0 && seconds <= 3600)) return false;
    site->behaviour = SiteBehaviour::HangsUp;
    site->hangUpAfter = static_cast<Micros>(seconds * 1e6);
  } else {
    return false;
  }
  return true;
}

const char* BehaviourName(SiteBehaviour behaviour) {
  switch (behaviour) {
    case SiteBehaviour::Answers:
      return "answers";
    case SiteBehaviour::Busy:
      return "busy";
    case SiteBehaviour::NoAnswer:
      return "noanswer";
    case SiteBehaviour::HangsUp:
      return "hangup";
    case SiteBehaviour::Silent:
      return "silent";
  }
  return "?";
}

}  // namespace

std::string DialledDigits(const char* dialled) {
  std::string digits;
  for (const char* p = dialled; *p != '\0'; ++p) {
    // The cast is needed because isdigit is undefined for a negative char.
    if (std::isdigit(static_cast<unsigned char>(*p))) digits += *p;
  }
  return digits;
}

bool Fleet::Add(const char* line, std::string* error) {
  std::istringstream words(line);
  std::string number, address, behaviour;
  if (!(words >> number >> address >> behaviour)) {
    *error = "usage: NUMBER ADDRESS BEHAVIOUR [NAME=VALUE ...]";
    return false;
  }
  FleetSite site;
  site.number = DialledDigits(number.c_str());
  if (site.number.empty()) {
    *error = "a number of digits expected, not " + number;
    return false;
  }
  char* end = nullptr;
  const long parsed = std::strtol(address.c_str(), &end, 16);
  // One digit is enough: "7" becomes 0x07. strtol also takes a sign, hence the test for negative
  // values.
  if (address.size() > 2 || *end != '\0' || parsed < 0 || parsed > 255) {
    *error = "two hexadecimal digits expected for the address, not " + address;
    return false;
  }
  site.address = static_cast<std::uint8_t>(parsed);
  if (!ParseBehaviour(behaviour, &site)) {
    *error =
        "behaviour answers, busy[:N], noanswer[:N], hangup:SECONDS or silent, not " + behaviour;
    return false;
  }
  std::string setting;
  while (words >> setting) {
    const std::size_t equals = setting.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == setting.size()) {
      *error = "NAME=VALUE expected, not " + setting;
      return false;
    }
    // Split at the first '=', so "failure=3" is kept as "set failure 3".
    site.settings.push_back("set " + setting.substr(0, equals) + " " + setting.substr(equals + 1));
  }
  for (FleetSite& held : sites_) {
    if (held.number == site.number) {
      // The new site keeps the old one's place, but its call count starts again at 0.
      held = site;
      return true;
    }
  }
  sites_.push_back(site);
  return true;
}

RoutedDial Fleet::Route(const char* dialled) {
  const std::string digits = DialledDigits(dialled);
  for (FleetSite& site : sites_) {
    if (site.number != digits) continue;
    ++site.calls;
    // The dial just counted is included: with busy:2, calls 1 and 2 are refused and call 3
    // connects.
    const bool refuses = site.firstCalls == 0 || site.calls <= site.firstCalls;
    // The pointer leads into sites_, so it is good only until the next Add or Clear.
    RoutedDial routed{DialAnswer::Connect, &site};
    if (site.behaviour == SiteBehaviour::Busy && refuses) routed.answer = DialAnswer::Busy;
    if (site.behaviour == SiteBehaviour::NoAnswer && refuses) routed.answer = DialAnswer::NoAnswer;
    return routed;
  }
  return {};
}

std::string Fleet::Describe() const {
  std::string text;
  for (const FleetSite& site : sites_) {
    char head[64];
    std::snprintf(head, sizeof head, "%s %02X %s", site.number.c_str(), site.address,
                  BehaviourName(site.behaviour));
    text += head;
    if (site.firstCalls > 0) text += ":" + std::to_string(site.firstCalls);
    if (site.behaviour == SiteBehaviour::HangsUp) {
      char seconds[32];
      // Back from microseconds to seconds: 2500000 prints as ":2.5".
      std::snprintf(seconds, sizeof seconds, ":%g", static_cast<double>(site.hangUpAfter) / 1e6);
      text += seconds;
    }
    for (const std::string& setting : site.settings) text += " " + setting.substr(4);
    text += "; ";
  }
  return text;
}

}  // namespace regsim
