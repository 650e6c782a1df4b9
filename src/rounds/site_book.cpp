/*
 * Keeps the list of sites and the round settings in the settings store, and exchanges the list
 * with a text file. Both routes use the line form of rounds/site.h, but treat bad input
 * differently: ParseSitesText refuses the whole text at the first bad line, while LoadSites drops
 * the bad entry and goes on. The store functions open the key themselves and close it before
 * returning, so they are not to be nested. ReadCount and WriteCount rely on their caller having
 * opened it.
 */
#include "rounds/site_book.h"

#include <cstdio>

#include "files/utf8_file.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kMaxSitesFileBytes = 1024 * 1024;
// A stored value's room: the longest line and its zero byte, with margin.
constexpr std::size_t kSiteValueCapacity = 256;

// Owns the text of a value name. A temporary of it lives to the end of the full expression, so its
// `text` can be passed straight into a call.
struct SiteValueName {
  explicit SiteValueName(std::size_t k) {
    std::snprintf(text, sizeof text, kSiteValueFormat, static_cast<unsigned>(k));
  }
  char text[16];
};

// '\r' counts as blank because lines are split at '\n' alone, which leaves it at the end of a CR
// LF line.
bool IsSkipped(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  return first == std::string::npos || line[first] == '#';
}

}  // namespace

// Normalises the sites in place, so those before a refused one may already have changed; pass a
// copy if the original must survive. The position returned counts from 0.
SiteBookRefusal CheckSites(std::vector<Site>& sites) {
  for (std::size_t k = 0; k < sites.size(); ++k) {
    if (k >= kMaxSites) return {SiteRefusal::TooMany, k};
    const SiteRefusal site = NormaliseSite(sites[k]);
    if (site != SiteRefusal::None) return {site, k};
    for (std::size_t j = 0; j < k; ++j) {
      if (sites[j].name == sites[k].name) return {SiteRefusal::DuplicateName, k};
    }
  }
  return {};
}

SiteBookRefusal ParseSitesText(const std::string& text, std::vector<Site>* sites) {
  std::vector<Site> parsed;
  std::size_t start = text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
  std::size_t lineNumber = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // Skipped lines are counted too, so a refusal gives the line number an editor shows.
    ++lineNumber;
    if (IsSkipped(line)) continue;
    // Tested only once another site line turns up: blank lines and remarks after the 64th site do
    // no harm.
    if (parsed.size() == kMaxSites) return {SiteRefusal::TooMany, lineNumber};
    Site site;
    const SiteRefusal refusal = ParseSiteLine(line, &site);
    if (refusal != SiteRefusal::None) return {refusal, lineNumber};
    if (SiteNameTaken(parsed, site.name)) return {SiteRefusal::DuplicateName, lineNumber};
    parsed.push_back(site);
  }
  *sites = std::move(parsed);
  return {};
}

std::string FormatSitesText(const std::vector<Site>& sites) {
  std::string text = kByteOrderMark;
  for (const Site& site : sites) text += FormatSiteLine(site) + "\r\n";
  return text;
}

std::vector<Site> LoadSites(SettingsStore& settings) {
  std::vector<Site> sites;
  if (settings.OpenKey() != SettingsOutcome::Ok) return sites;
  for (std::size_t k = 0; k < kMaxSites; ++k) {
    // The longest valid line is 40 + 16 + 2 + 79 bytes and three separators, 140 in all.
    char text[kSiteValueCapacity] = {};
    if (settings.ReadText(SiteValueName(k).text, text, sizeof text, nullptr) !=
        SettingsOutcome::Ok) {
      // A gap does not end the list; the slots after it are still read, and the sites close up in
      // the result.
      continue;
    }
    const std::string line(text);
    Site site;
    if (IsSkipped(line) || ParseSiteLine(line, &site) != SiteRefusal::None) continue;
    if (SiteNameTaken(sites, site.name)) continue;
    sites.push_back(site);
  }
  settings.CloseKey();
  return sites;
}

bool SaveSites(SettingsStore& settings, const std::vector<Site>& sites) {
  if (settings.OpenKey() != SettingsOutcome::Ok) return false;
  bool written = true;
  for (std::size_t k = 0; k < kMaxSites; ++k) {
    const SiteValueName name(k);
    if (k < sites.size()) {
      // &= still makes the call after an earlier failure, so one refused value does not keep the
      // later slots from being written.
      written &=
          settings.WriteString(name.text, FormatSiteLine(sites[k]).c_str()) == SettingsOutcome::Ok;
      continue;
    }
    std::uint8_t probe[2] = {};
    std::size_t length = 0;
    // Slots past the list are probed so that those missing or already empty are not written. Any
    // other outcome, a failed read included, leads to the overwrite; otherwise a removed site
    // could come back at the next load.
    const SettingsOutcome held = settings.ReadValue(name.text, probe, sizeof probe, &length);
    const bool empty = held == SettingsOutcome::Ok && (length == 0 || probe[0] == 0);
    if (held == SettingsOutcome::Missing || empty) continue;
    written &= settings.WriteString(name.text, "") == SettingsOutcome::Ok;
  }
  settings.CloseKey();
  return written;
}

namespace {

constexpr char kEveryHoursValue[] = "RoundEveryHours";
constexpr char kRetryMinutesValue[] = "RoundRetryMinutes";
constexpr char kRetriesValue[] = "RoundRetries";

// A decimal value of 1 to 4 digits; false for anything else.
bool ReadCount(SettingsStore& settings, const char* name, int* value) {
  char text[8] = {};
  if (settings.ReadText(name, text, sizeof text, nullptr) != SettingsOutcome::Ok) return false;
  int parsed = 0;
  std::size_t digits = 0;
  for (; text[digits] != '\0'; ++digits) {
    // The fifth digit is refused, which bounds the value at 9999: "0024" gives 24, "12345" gives
    // false. *value is set only on success.
    if (text[digits] < '0' || text[digits] > '9' || digits == 4) return false;
    parsed = parsed * 10 + (text[digits] - '0');
  }
  if (digits == 0) return false;
  *value = parsed;
  return true;
}

bool WriteCount(SettingsStore& settings, const char* name, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return settings.WriteString(name, text) == SettingsOutcome::Ok;
}

}  // namespace

RoundSettings LoadRoundSettings(SettingsStore& settings) {
  RoundSettings round;
  if (settings.OpenKey() != SettingsOutcome::Ok) return round;
  // The results are ignored on purpose: a failed read leaves the field at the default that
  // RoundSettings gave it.
  ReadCount(settings, kEveryHoursValue, &round.everyHours);
  ReadCount(settings, kRetryMinutesValue, &round.retryMinutes);
  ReadCount(settings, kRetriesValue, &round.retries);
  settings.CloseKey();
  return round;
}

bool SaveRoundSettings(SettingsStore& settings, const RoundSettings& round) {
  if (settings.OpenKey() != SettingsOutcome::Ok) return false;
  bool written = WriteCount(settings, kEveryHoursValue, round.everyHours);
  written &= WriteCount(settings, kRetryMinutesValue, round.retryMinutes);
  written &= WriteCount(settings, kRetriesValue, round.retries);
  settings.CloseKey();
  return written;
}

SitesFileOutcome ImportSitesFile(const char* path, std::vector<Site>* sites,
                                 SiteBookRefusal* refusal) {
  std::FILE* file = OpenUtf8File(path, "rb");
  if (file == nullptr) return SitesFileOutcome::Unreadable;
  std::string text;
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    text.append(chunk, got);
    // Stops reading soon after the limit, so a huge file costs at most one chunk more than 1 MB of
    // memory.
    if (text.size() > kMaxSitesFileBytes) break;
  }
  // Must be asked before fclose, after which the stream may not be used. fread returns 0 both at
  // the end and on an error.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return SitesFileOutcome::Unreadable;
  if (text.size() > kMaxSitesFileBytes) {
    *refusal = {SiteRefusal::TooMany, 0};
    return SitesFileOutcome::Refused;
  }
  *refusal = ParseSitesText(text, sites);
  return refusal->Refused() ? SitesFileOutcome::Refused : SitesFileOutcome::Ok;
}

SitesFileOutcome ExportSitesFile(const char* path, const std::vector<Site>& sites) {
  std::FILE* file = OpenUtf8File(path, "wb");
  if (file == nullptr) return SitesFileOutcome::Unwritable;
  const std::string text = FormatSitesText(sites);
  const bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closing writes out what is still buffered, so a full disk may show only here.
  const bool closed = std::fclose(file) == 0;
  return whole && closed ? SitesFileOutcome::Ok : SitesFileOutcome::Unwritable;
}
