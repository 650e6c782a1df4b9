/*
 * Checks sites and converts them to and from their one-line text form. ParseSiteLine splits and
 * trims a line, then hands the fields to NormaliseSite, which holds the rules for a valid site and
 * can also be called on a site filled in elsewhere. FormatSiteLine is the way back and checks
 * nothing, so it expects a site that has passed NormaliseSite. Uniqueness of names concerns a
 * whole list and is left to the caller, with SiteNameTaken as the test.
 */
#include "rounds/site.h"

#include "connection/dial_string.h"

namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Whole UTF-8 sequences only, no overlong forms or surrogates.
bool IsUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    // The smallest code that needs this many bytes. C0 80 decodes to 0, below 0x80, and is refused
    // as overlong.
    unsigned minimum = 0;
    unsigned code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, minimum = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, minimum = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, minimum = 0x10000, code = lead & 0x07;
    } else {
      return false;
    }
    // i + extra is the index of the sequence's last byte, so it must lie inside the text before
    // the loop below reads it.
    if (i + extra >= text.size()) return false;  // cut short
    for (std::size_t k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool HasControlOrSeparator(const std::string& text) {
  for (const char c : text) {
    // Where char is signed, the bytes of Cyrillic letters are negative and would pass for control
    // characters without this cast.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == kSiteFieldSeparator) return true;
  }
  return false;
}

bool IsDecimal(char c) {
  return c >= '0' && c <= '9';
}

SiteRefusal CheckAddress(std::string& address) {
  if (address.size() == 1 && IsDecimal(address[0])) address.insert(address.begin(), '0');
  if (address.size() != 2 || !IsDecimal(address[0]) || !IsDecimal(address[1])) {
    return SiteRefusal::BadAddress;
  }
  return SiteRefusal::None;
}

}  // namespace

// Reports the first rule broken, in the order name, number, address, modem. The address is
// rewritten in place before the modem is checked, so a site refused for its modem may already have
// changed. Lengths count bytes: 40 bytes hold 20 Cyrillic letters.
SiteRefusal NormaliseSite(Site& site) {
  if (site.name.empty() || site.name.size() > kSiteNameLength || !IsUtf8(site.name) ||
      HasControlOrSeparator(site.name)) {
    return SiteRefusal::BadName;
  }
  if (site.number.empty() || site.number.size() > kSiteNumberLength ||
      !IsDialString(site.number.c_str())) {
    return SiteRefusal::BadNumber;
  }
  const SiteRefusal address = CheckAddress(site.address);
  if (address != SiteRefusal::None) return address;
  if (site.modem.size() > kSiteModemLength || !IsUtf8(site.modem) ||
      HasControlOrSeparator(site.modem)) {
    return SiteRefusal::BadModem;
  }
  return SiteRefusal::None;
}

SiteRefusal ParseSiteLine(const std::string& line, Site* site) {
  std::string fields[4];
  std::size_t start = 0;
  for (int k = 0; k < 4; ++k) {
    const std::size_t end = line.find(kSiteFieldSeparator, start);
    // A separator must follow each of the first three fields and none may follow the fourth.
    // "A;1;7" fails at k = 2, "A;1;7;M;x" at k = 3.
    if ((end == std::string::npos) != (k == 3)) return SiteRefusal::NotFourFields;
    fields[k] =
        Trimmed(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end + 1;
  }
  site->name = fields[0];
  site->number = fields[1];
  site->address = fields[2];
  site->modem = fields[3];
  return NormaliseSite(*site);
}

// Nothing is escaped: NormaliseSite refuses the separator in a name or modem, so the line splits
// again at the same places.
std::string FormatSiteLine(const Site& site) {
  const std::string separator(1, kSiteFieldSeparator);
  return site.name + separator + site.number + separator + site.address + separator + site.modem;
}

// Compares bytes, so names that differ only in case count as different. Pass the index of a site
// being edited as `except`, or it would clash with itself.
bool SiteNameTaken(const std::vector<Site>& sites, const std::string& name, std::size_t except) {
  for (std::size_t k = 0; k < sites.size(); ++k) {
    if (k != except && sites[k].name == name) return true;
  }
  return false;
}
