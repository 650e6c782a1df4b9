#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CommandLineCase {
  const char* line;
  const char* rest;
};

class CommandLineRestTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineRestTest, SplitsOffTheProgramName) {
  EXPECT_EQ(std::string(CommandLineRest(GetParam().line)), GetParam().rest);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineRestTest,
    ::testing::Values(CommandLineCase{"orb.exe", ""}, CommandLineCase{"orb.exe -x  y", "-x  y"},
                      CommandLineCase{"orb.exe   \t a", "a"},
                      CommandLineCase{"\"C:\\Program Files\\ORB\\orb.exe\"  /min arg", "/min arg"},
                      CommandLineCase{"\"C:\\a b\\orb.exe\"", ""},
                      CommandLineCase{"\"C:\\a b\\orb.exe\"x", "x"},
                      // An opening quote that is never closed: the whole line is the rest.
                      CommandLineCase{"\"C:\\a b\\orb.exe arg", "\"C:\\a b\\orb.exe arg"},
                      CommandLineCase{"\"", "\""}, CommandLineCase{"\"\" tail", "tail"},
                      CommandLineCase{"", ""}, CommandLineCase{"   lead", "lead"}));

TEST(CommandLineRest, NullLineGivesEmptyRest) {
  EXPECT_STREQ(CommandLineRest(nullptr), "");
}

TEST(CommandLineRest, RestPointsIntoTheLine) {
  const char* line = "orb.exe arg";
  EXPECT_EQ(CommandLineRest(line), line + 8);
}

TEST(TelephonyFromCommandLine, OnlyTheTwoWordsChooseAndTheLastCounts) {
  const struct {
    const char* rest;
    TelephonyChoice choice;
  } cases[] = {
      {"", TelephonyChoice::Default},        {nullptr, TelephonyChoice::Default},
      {"/hayes", TelephonyChoice::Hayes},    {"x /HAYES\ty", TelephonyChoice::Hayes},
      {"/tapi", TelephonyChoice::Tapi},      {"/hayes /tapi", TelephonyChoice::Tapi},
      {"/hayesx", TelephonyChoice::Default}, {"hayes /haye", TelephonyChoice::Default},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TelephonyFromCommandLine(c.rest), c.choice) << (c.rest ? c.rest : "null");
  }
}

}  // namespace
