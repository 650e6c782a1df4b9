// The sites of the rounds, kept in the settings as "Site0".."Site63" (the
// text form of each; an empty value ends nothing, it is only no site) and
// exchanged with a UTF-8 text file, one site a line. Every change is checked
// whole before anything is kept: a refused import or edit leaves the book as
// it was. Interface thread.
#pragma once
#include <string>
#include <vector>

#include "connection/settings_store.h"
#include "rounds/round_engine.h"
#include "rounds/site.h"

constexpr char kSiteValueFormat[] = "Site%u";

// A refusal and the line (from 1) or the site (from 0) it is about.
struct SiteBookRefusal {
  SiteRefusal reason = SiteRefusal::None;
  std::size_t line = 0;
  bool Refused() const { return reason != SiteRefusal::None; }
};

// Parses a whole sites text: a byte-order mark at its start, blank lines
// and lines that begin with '#' are skipped; CR LF and LF both end a line.
// On a refusal *sites is untouched.
SiteBookRefusal ParseSitesText(const std::string& text, std::vector<Site>* sites);
// One line per site, each ended by CR LF, with a byte-order mark first.
std::string FormatSitesText(const std::vector<Site>& sites);
// Checks a whole list: each site, unique names, at most kMaxSites.
SiteBookRefusal CheckSites(std::vector<Site>& sites);

// The sites stored: values that do not parse, or repeat a name, are left
// out. Nothing when the key cannot be opened.
std::vector<Site> LoadSites(SettingsStore& settings);
// Writes every site, and an empty value for each later slot that held one
// before (up to kMaxSites). False when the key could not be opened or a
// value was refused.
bool SaveSites(SettingsStore& settings, const std::vector<Site>& sites);

// The round settings: "RoundEveryHours", "RoundRetryMinutes", "RoundRetries",
// decimal texts; a missing or unreadable value keeps its default.
RoundSettings LoadRoundSettings(SettingsStore& settings);
bool SaveRoundSettings(SettingsStore& settings, const RoundSettings& round);

// The file at a UTF-8 path: read whole (at most 1 MB) and parsed, or
// written. A file that cannot be read gives the refusal reason Unreadable.
enum class SitesFileOutcome { Ok, Unreadable, Refused, Unwritable };
SitesFileOutcome ImportSitesFile(const char* path, std::vector<Site>* sites,
                                 SiteBookRefusal* refusal);
SitesFileOutcome ExportSitesFile(const char* path, const std::vector<Site>& sites);
