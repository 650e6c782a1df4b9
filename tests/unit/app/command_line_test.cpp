/*
 * Checks how the command line is taken apart: first the program name is split off, then the rest
 * is split into arguments by Windows' quoting rules, and the telephony, log and view switches are
 * looked for among those arguments. Most tests run tables of a line and its expected result. The
 * splitter's table is shared with a check against Windows' own splitting. The switch tables repeat
 * quoting cases because a switch counts only as a whole argument, not as text inside a path.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_arguments.h"
#include "unit/app/command_argument_cases.h"

namespace {

struct CommandLineCase {
  const char* line;
  const char* rest;
};

class CommandLineRestTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineRestTest, SplitsOffTheProgramName) {
  EXPECT_EQ(std::string(CommandLineRest(GetParam().line)), GetParam().rest);
}

// Blanks between the name and the rest are dropped, those inside the rest are kept. A closing
// quote ends the name even with no blank after it, so x directly behind it is already the rest. A
// line that starts with a blank has an empty name, and its first word belongs to the rest.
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

// The result is no copy: "orb.exe " is 8 characters, so the rest starts at line + 8 and lives only
// as long as the line does.
TEST(CommandLineRest, RestPointsIntoTheLine) {
  const char* line = "orb.exe arg";
  EXPECT_EQ(CommandLineRest(line), line + 8);
}

// Collects the arguments by calling NextArgument until it returns false; each call moves line past
// the argument it took.
std::vector<std::string> Split(const char* line) {
  std::vector<std::string> arguments;
  char text[64];
  std::size_t length = 0;
  while (NextArgument(&line, text, sizeof text, &length)) {
    // Holds only while each argument fits into text, since length is the whole length even when
    // the text is cut; keep table arguments under 64 characters.
    EXPECT_EQ(length, std::string(text).size());
    arguments.emplace_back(text);
  }
  return arguments;
}

TEST(NextArgument, SplitsAsWindowsDoes) {
  for (const auto& c : kCommandArgumentCases) {
    std::vector<std::string> expected;
    for (const char* argument : c.arguments) {
      // Unused places in the case's array are null, which ends the expected list; an empty
      // argument is "" and still counts.
      if (argument == nullptr) break;
      expected.emplace_back(argument);
    }
    EXPECT_EQ(Split(c.line), expected) << c.line;
  }
}

// Four bytes hold three characters and the terminator, so abcdef gives "abc" with length 6. The
// cut argument is still consumed whole: the next call finds g, not def.
TEST(NextArgument, CutsToTheBufferAndTellsTheWholeLength) {
  const char* line = "\"abcdef\" g";
  char text[4];
  std::size_t length = 0;
  ASSERT_TRUE(NextArgument(&line, text, sizeof text, &length));
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(length, 6u);
  // A null buffer of size 0 is allowed: the argument is measured and passed over.
  ASSERT_TRUE(NextArgument(&line, nullptr, 0, &length));
  EXPECT_EQ(length, 1u);
  EXPECT_FALSE(NextArgument(&line, text, sizeof text, &length));
  // At the end of the line the buffer is emptied, so no earlier argument is left in it.
  EXPECT_STREQ(text, "");
  const char* none = nullptr;
  EXPECT_FALSE(NextArgument(&none, text, sizeof text, &length));
  EXPECT_FALSE(NextArgument(nullptr, text, sizeof text, &length));
}

// The word after /log is its path, so "/log /hayes" chooses nothing. In the last case the escaped
// quote is a literal character inside the quoted argument, which makes /hayes part of that
// argument and leaves /tapi as the choice.
TEST(TelephonyFromCommandLine, OnlyTheTwoWordsChooseAndTheLastCounts) {
  const struct {
    const char* rest;
    TelephonyChoice choice;
  } cases[] = {
      {"", TelephonyChoice::Default},
      {nullptr, TelephonyChoice::Default},
      {"/hayes", TelephonyChoice::Hayes},
      {"x /HAYES\ty", TelephonyChoice::Hayes},
      {"/tapi", TelephonyChoice::Tapi},
      {"/hayes /tapi", TelephonyChoice::Tapi},
      {"/hayesx", TelephonyChoice::Default},
      {"hayes /haye", TelephonyChoice::Default},
      // Arguments as Windows splits them: a quoted path is no switch, nor
      // is the path after a log switch; a quoted switch is still one.
      {"/log \"C:\\my /hayes\\l.txt\"", TelephonyChoice::Default},
      {"/log \"a b\" /hayes", TelephonyChoice::Hayes},
      {"/log /hayes", TelephonyChoice::Default},
      {"x\" /hayes\"", TelephonyChoice::Default},
      {"\"/hayes\"", TelephonyChoice::Hayes},
      {"/tapi \"\\\" /hayes\"", TelephonyChoice::Tapi},
  };
  for (const auto& c : cases) {
    // A null rest is printed as a word, because streaming a null char pointer is undefined.
    EXPECT_EQ(TelephonyFromCommandLine(c.rest), c.choice) << (c.rest ? c.rest : "null");
  }
}

struct LogSwitchCase {
  const char* rest;
  const char* path;  // null: no log
};

class LogSwitchTest : public ::testing::TestWithParam<LogSwitchCase> {};

TEST_P(LogSwitchTest, FindsTheLogFileAndIgnoresEverythingElse) {
  // The size matters to the long case in the table: 31 characters and the terminator fit, so the
  // 40-digit name is cut after its 31st digit.
  char path[32];
  const bool found = FindLogSwitch(GetParam().rest, path, sizeof path);
  EXPECT_EQ(found, GetParam().path != nullptr);
  // Checked when nothing is found too: the buffer must then hold an empty string.
  EXPECT_STREQ(path, GetParam().path != nullptr ? GetParam().path : "");
}

// An empty name doesn't replace an earlier one, so a.txt survives the second switch. Escaped
// quotes are literal and open no quoting, so the blank before c ends that path.
INSTANTIATE_TEST_SUITE_P(
    Rests, LogSwitchTest,
    ::testing::Values(LogSwitchCase{"", nullptr}, LogSwitchCase{"/min arg", nullptr},
                      LogSwitchCase{"/log C:\\orb.log", "C:\\orb.log"},
                      LogSwitchCase{"-LOG line.txt", "line.txt"},
                      LogSwitchCase{"x /Log \"C:\\a b\\l.txt\" y", "C:\\a b\\l.txt"},
                      LogSwitchCase{"/log", nullptr}, LogSwitchCase{"/log   ", nullptr},
                      LogSwitchCase{"/logx f", nullptr}, LogSwitchCase{"log f", nullptr},
                      LogSwitchCase{"/log \"unclosed name", "unclosed name"},
                      // Cut to the buffer, never past it; the last switch counts.
                      LogSwitchCase{"/log 0123456789012345678901234567890123456789",
                                    "0123456789012345678901234567890"},
                      LogSwitchCase{"/log a.txt /log b.txt", "b.txt"},
                      LogSwitchCase{"/log a.txt /log \"\"", "a.txt"},
                      LogSwitchCase{"/log \"C:\\my /hayes\\l.txt\"", "C:\\my /hayes\\l.txt"},
                      LogSwitchCase{"/log C:\\a\\\"b\\\" c", "C:\\a\"b\""},
                      LogSwitchCase{"\"/log\" \"x y\"z", "x yz"},
                      LogSwitchCase{"/log /hayes", "/hayes"}));

TEST(LogSwitch, NullRestOrBufferFindsNothing) {
  // Filled beforehand to show that a null rest still empties the buffer.
  char path[4] = "x";
  EXPECT_FALSE(FindLogSwitch(nullptr, path, sizeof path));
  EXPECT_STREQ(path, "");
  EXPECT_FALSE(FindLogSwitch("/log a", nullptr, 0));
}

// Both / and - introduce the switch, in either case of letters, and it is found after a /log with
// its path. The last check is the reverse: /view and its file are not taken for a log.
TEST(ViewSwitch, FindsTheRecordBesideTheOtherSwitches) {
  const struct {
    const char* rest;
    const char* path;  // null: none
  } cases[] = {
      {"/view orb-20261218-192001.csv", "orb-20261218-192001.csv"},
      {"/log l.txt -VIEW \"D:\\records\\orb 1.csv\" /hayes", "D:\\records\\orb 1.csv"},
      {"/view", nullptr},
      {"/viewx f", nullptr},
      {"/log f", nullptr},
  };
  for (const auto& c : cases) {
    char path[64];
    EXPECT_EQ(FindViewSwitch(c.rest, path, sizeof path), c.path != nullptr) << c.rest;
    EXPECT_STREQ(path, c.path != nullptr ? c.path : "") << c.rest;
  }
  char log[64];
  EXPECT_FALSE(FindLogSwitch("/view f.csv", log, sizeof log));
}

}  // namespace
