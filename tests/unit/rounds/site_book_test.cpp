// The sites of the rounds: their text form, a sites file with bad lines, and
// the settings they are kept in.
#include "rounds/site_book.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/memory_settings.h"

namespace {

// The fields are name, number to dial, address and modem; an empty modem is allowed.
const std::vector<Site> kTwoSites = {{"Северная", "P 12-34", "07", "Hayes COM3"},
                                     {"Южная 2", "5566", "10", ""}};

struct BadText {
  const char* what;
  std::string text;
  SiteRefusal reason;
  // Counted from 1 over all lines of the text, including blanks and comments.
  std::size_t line;
};

TEST(SitesText, RefusesABadLineByItsNumberAndKeepsNothing) {
  const std::string good = "Северная;123;07;\n";
  const BadText cases[] = {
      {"three fields", good + "Южная;456;08\n", SiteRefusal::NotFourFields, 2},
      {"five fields", good + "Южная;456;08;;x\n", SiteRefusal::NotFourFields, 2},
      {"letters in the number", good + "Южная;45А6;08;\n", SiteRefusal::BadNumber, 2},
      {"empty number", good + "Южная; ;08;\n", SiteRefusal::BadNumber, 2},
      {"number too long", good + "Южная;12345678901234567;08;\n", SiteRefusal::BadNumber, 2},
      {"address 100", good + "Южная;456;100;\n", SiteRefusal::BadAddress, 2},
      {"hex address", good + "Южная;456;0A;\n", SiteRefusal::BadAddress, 2},
      {"negative address", good + "Южная;456;-1;\n", SiteRefusal::BadAddress, 2},
      {"duplicate name", good + "# comment\n\nСеверная;456;08;\n", SiteRefusal::DuplicateName, 4},
      {"empty name", " ;456;08;\n", SiteRefusal::BadName, 1},
      {"name not UTF-8", "\xC3(;456;08;\n", SiteRefusal::BadName, 1},
      {"cut UTF-8 name", "\xD0;456;08;\n", SiteRefusal::BadName, 1},
      {"name too long", std::string(41, 'n') + ";456;08;\n", SiteRefusal::BadName, 1},
      {"tab in the modem", good + "Южная;456;08;Ha\tyes\n", SiteRefusal::BadModem, 2},
  };
  for (const BadText& bad : cases) {
    // Starts with two sites so that a refusal which cleared the list, or kept the good first line,
    // would show in the size.
    std::vector<Site> sites = kTwoSites;
    const SiteBookRefusal refusal = ParseSitesText(bad.text, &sites);
    EXPECT_EQ(refusal.reason, bad.reason) << bad.what;
    EXPECT_EQ(refusal.line, bad.line) << bad.what;
    EXPECT_EQ(sites.size(), 2u) << bad.what << ": the list was changed";
  }
}

TEST(SitesText, MoreThanSixtyFourSitesAreRefused) {
  std::string text;
  for (int k = 0; k <= 64; ++k) text += "S" + std::to_string(k) + ";1;01;\n";
  std::vector<Site> sites;
  const SiteBookRefusal refusal = ParseSitesText(text, &sites);
  EXPECT_EQ(refusal.reason, SiteRefusal::TooMany);
  EXPECT_EQ(refusal.line, 65u);
  EXPECT_TRUE(sites.empty());
}

TEST(SitesText, ReadsWhatItWritesWithMarkCrLfBlanksAndOneDigitAddresses) {
  std::vector<Site> sites;
  ASSERT_FALSE(ParseSitesText(FormatSitesText(kTwoSites), &sites).Refused());
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_EQ(sites[0].name, "Северная");
  EXPECT_EQ(sites[0].number, "P 12-34");
  EXPECT_EQ(sites[0].modem, "Hayes COM3");
  EXPECT_EQ(sites[1].modem, "");

  // Blanks around each field are trimmed, the empty line is skipped, and address 7 becomes "07".
  // The new list replaces the two sites already there instead of adding to them.
  ASSERT_FALSE(ParseSitesText("  Восток ; 99 ; 7 ;  \r\n\r\n", &sites).Refused());
  ASSERT_EQ(sites.size(), 1u);
  EXPECT_EQ(sites[0].name, "Восток");
  EXPECT_EQ(sites[0].address, "07");
}

TEST(SitesSettings, KeepsTheSitesAndBlanksTheSlotsAShorterListLeaves) {
  MemorySettings settings;
  ASSERT_TRUE(SaveSites(settings, kTwoSites));
  EXPECT_EQ(settings.values.count("Site2"), 0u) << "no value for a slot never used";
  std::vector<Site> loaded = LoadSites(settings);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[1].name, "Южная 2");

  // The second site moves into the first slot. Its old slot must be blanked, or the next load
  // would find a stored site beyond the end of the shorter list.
  ASSERT_TRUE(SaveSites(settings, {kTwoSites[1]}));
  loaded = LoadSites(settings);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].name, "Южная 2");
}

TEST(SitesSettings, LeavesOutStoredValuesThatDoNotParseOrRepeatAName) {
  MemorySettings settings;
  settings.PutString("Site0", "A;1;01;");
  settings.PutString("Site1", "B;x;01;");  // not a number to dial
  settings.PutString("Site2", "A;2;02;");  // the name again
  const char binary[] = "D;4;04;";         // a good site, but not stored as a string
  // The bytes would parse as a good site, so only the stored type can keep it out.
  settings.PutBytes("Site3", SettingsType::Binary,
                    std::vector<std::uint8_t>(binary, binary + sizeof binary));
  // Slots run from 0 to 63, one for each of the 64 sites allowed. Loading has to go on past the
  // bad and the empty slots to reach this last one.
  settings.PutString("Site63", "C;3;03;");
  const std::vector<Site> loaded = LoadSites(settings);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].name, "A");
  EXPECT_EQ(loaded[1].name, "C");
}

TEST(RoundSettingsStore, DefaultsStandInForMissingOrBadValues) {
  MemorySettings settings;
  settings.PutString("RoundRetries", "x");
  RoundSettings round = LoadRoundSettings(settings);
  // Each setting falls back by itself: the retries were stored as text that is no number, the
  // other two were never stored.
  EXPECT_EQ(round.everyHours, 0);
  EXPECT_EQ(round.retryMinutes, 5);
  EXPECT_EQ(round.retries, 3);
  // The order is hours, retry minutes, retries. Saving also replaces the bad text, as the load
  // after it shows.
  ASSERT_TRUE(SaveRoundSettings(settings, {4, 1, 2}));
  round = LoadRoundSettings(settings);
  EXPECT_EQ(round.everyHours, 4);
  EXPECT_EQ(round.retryMinutes, 1);
  EXPECT_EQ(round.retries, 2);
}

TEST(SitesFile, ImportsWhatWasExportedAndRefusesAFileWithABadLine) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orb-sites-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The Cyrillic file name checks that the path is taken as UTF-8 by both export and import.
  const std::string path = (folder / "объекты.txt").u8string();
  ASSERT_EQ(ExportSitesFile(path.c_str(), kTwoSites), SitesFileOutcome::Ok);
  std::vector<Site> sites;
  SiteBookRefusal refusal;
  ASSERT_EQ(ImportSitesFile(path.c_str(), &sites, &refusal), SitesFileOutcome::Ok);
  EXPECT_EQ(sites.size(), 2u);

  std::FILE* file = std::fopen(path.c_str(), "ab");
  std::fputs("Запад;12;123;\r\n", file);
  std::fclose(file);
  EXPECT_EQ(ImportSitesFile(path.c_str(), &sites, &refusal), SitesFileOutcome::Refused);
  EXPECT_EQ(refusal.reason, SiteRefusal::BadAddress);
  EXPECT_EQ(refusal.line, 3u);
  // The sites from the earlier import stay as they were, although the first two lines of the
  // refused file are good.
  EXPECT_EQ(sites.size(), 2u);
  EXPECT_EQ(ImportSitesFile((folder / "none.txt").u8string().c_str(), &sites, &refusal),
            SitesFileOutcome::Unreadable);
  std::filesystem::remove_all(folder);
}

}  // namespace
