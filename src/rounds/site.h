// A site of a round: a remote regulator reached by a call. Its text form is
// one line of four fields joined by ';': name, telephone number, controller
// address, modem (the device-list entry of the modem; empty for the first
// modem). The same form is kept in the settings and in a sites file.
// Texts are UTF-8. Plain values, no platform.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

constexpr std::size_t kMaxSites = 64;
constexpr std::size_t kSiteNameLength = 40;    // bytes of UTF-8
constexpr std::size_t kSiteNumberLength = 16;  // the phone book's length
constexpr std::size_t kSiteModemLength = 79;   // a device-list entry
constexpr char kSiteFieldSeparator = ';';

struct Site {
  std::string name;
  std::string number;
  std::string address;  // two decimal digits, "00" to "99"
  std::string modem;
};

// Why a site, a line or a list was refused.
enum class SiteRefusal {
  None,
  NotFourFields,  // a line that does not split into four fields
  BadName,        // empty, too long, not UTF-8, a control character or ';'
  BadNumber,      // empty, too long, or a character no dial string may hold
  BadAddress,     // not one or two decimal digits
  BadModem,       // too long, or a control character
  DuplicateName,
  TooMany,  // more than kMaxSites
};

// Checks a site's fields; a one-digit address becomes two ("7" to "07").
SiteRefusal NormaliseSite(Site& site);
// One line of the text form, blanks around each field ignored. A line
// whose refusal is not None leaves *site unspecified.
SiteRefusal ParseSiteLine(const std::string& line, Site* site);
std::string FormatSiteLine(const Site& site);

// True when `name` is one of `sites`' names other than the one at `except`.
bool SiteNameTaken(const std::vector<Site>& sites, const std::string& name,
                   std::size_t except = static_cast<std::size_t>(-1));
