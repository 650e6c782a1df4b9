// The one pattern of session record names: what the writer makes, what the
// folder, the open dialog and the viewer take for a record, and what they
// leave alone.
#include "records/record_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr WallTime kStart{1'797'621'800'123, 180};  // 2026-12-18 22:23:20 +03:00

// Part 1 carries no number, so a session that never needs a second file has the plain name. In a
// site name, spaces, dots and characters such as quotes, slashes and wildcards each become one
// underscore, while Cyrillic letters stay. The dot has to go because it sets off the part number.
// A long site name is shortened to kLongestSiteName.
TEST(RecordNames, TheWriterMakesNamesOfThePattern) {
  struct Case {
    std::string made, expected;
  };
  const Case cases[] = {
      {RecordNameForStart(kStart), "orb-20261218-222320.csv"},
      {RecordNameForPart(kStart, 1), "orb-20261218-222320.csv"},
      {RecordNameForPart(kStart, 2), "orb-20261218-222320.2.csv"},
      {RecordNameForPart(kStart, 12, "Узел 3"), "orb-20261218-222320-Узел_3.12.csv"},
      {RecordNameForSite(kStart, "ГРС \"Северная\"/2"), "orb-20261218-222320-ГРС__Северная__2.csv"},
      {RecordNameForSite(kStart, ""), "orb-20261218-222320.csv"},
      {RecordNameForSite(kStart, "a.b\\c:*?<>|"), "orb-20261218-222320-a_b_c______.csv"},
      {RecordNameForSite(kStart, std::string(40, 'x')),
       "orb-20261218-222320-" + std::string(kLongestSiteName, 'x') + ".csv"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.made, c.expected);
    EXPECT_TRUE(IsSessionRecordName(c.made)) << c.made;
  }
}

// The refusals include spellings the writer does not produce for a part, such as .1, .02 with its
// leading zero and the five-digit .10000, an empty site after the dash, and a site with a space or
// a dot in it.
TEST(RecordNames, OnlyNamesOfThePatternAreRecords) {
  for (const char* other :
       {"orb-journal-20261218.csv", "orb-20261218-222320.csv.bak", "orb-2026121x-222320.csv",
        "notes.csv", "ORB-20261218-222320.csv", "orb-20261218_222320.csv",
        "orb-20261218-222320.1.csv", "orb-20261218-222320.02.csv", "orb-20261218-222320.2.txt",
        "orb-20261218-222320-.csv", "orb-20261218-222320-a b.csv", "orb-20261218-222320.x.csv",
        "orb-20261218-222320.10000.csv", "orb-20261218-222320-Site.2.3.csv",
        "orb-20261218-222320"}) {
    EXPECT_FALSE(IsSessionRecordName(other)) << other;
  }
}

TEST(RecordNames, TheWildcardTakesRecordsAndLeavesJournals) {
  // The dialog's '?' is one character, '*' any run of them.
  const auto matches = [](const std::string& name) {
    const std::string wildcard = kSessionRecordWildcard;
    const std::size_t star = wildcard.find('*');
    const std::string head = wildcard.substr(0, star), tail = wildcard.substr(star + 1);
    // Without this check a short name could match with its head and tail overlapping, or be read
    // past its end in the loop below.
    if (name.size() < head.size() + tail.size()) return false;
    for (std::size_t i = 0; i < head.size(); ++i) {
      if (head[i] != '?' && head[i] != name[i]) return false;
    }
    return name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  for (const char* name : {"orb-20261218-222320.csv", "orb-20261218-222320.2.csv",
                           "orb-20261218-222320-Узел.csv", "orb-19991231-235959.csv"}) {
    EXPECT_TRUE(matches(name)) << name;
  }
  EXPECT_FALSE(matches("orb-journal-20261218.csv"));
}

TEST(RecordNames, ASessionsFilesShareItsStartAndSite) {
  SessionRecordName first, second, site, later;
  ASSERT_TRUE(ParseSessionRecordName("orb-20261218-222320.csv", &first));
  ASSERT_TRUE(ParseSessionRecordName("orb-20261218-222320.10.csv", &second));
  ASSERT_TRUE(ParseSessionRecordName("orb-20261218-222320-Узел.csv", &site));
  ASSERT_TRUE(ParseSessionRecordName("orb-20261219-000000.2.csv", &later));
  // The start is held as one decimal number, date then time, so that comparing two numbers
  // compares two moments.
  EXPECT_EQ(first.start, 20261218222320);
  EXPECT_EQ(second.part, 10);
  EXPECT_EQ(site.site, "Узел");
  EXPECT_TRUE(SameSession(first, second));
  EXPECT_FALSE(SameSession(first, site));
  // The file without a number counts as the first part and so comes before part 10.
  EXPECT_TRUE(RecordNameBefore(first, second));
  // The start decides before the part does: part 2 of the next day's session follows part 10 of
  // this one.
  EXPECT_TRUE(RecordNameBefore(second, later));
  EXPECT_EQ(RecordNameOf(second), "orb-20261218-222320.10.csv");
}

}  // namespace
