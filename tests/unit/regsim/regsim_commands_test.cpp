// The command line protocol and the program's options.
#include <gtest/gtest.h>

#include "regsim/line_reader.h"
#include "regsim/options.h"
#include "sim_rig.h"

namespace regsim_test {
namespace {

// All cases run in order on one simulator and build on each other: a value set by name is read
// back by register and the other way round. Moving a row can change the reply of a later one.
TEST(RegsimCommands, SetAndGetByNameAndByRegister) {
  struct Case {
    const char* command;
    const char* reply;
  };
  // 1.5 is 0x3FC00000 as a float. Written at 0x25, its upper half 0x3FC0 shows up in 0x26, so the
  // lower word comes first. Integers are 16 bits wide: 300 reads as 0x012C and -1 as 0xFFFF.
  // 3.40282356e38 lies just below the halfway point to infinity and so rounds to the largest
  // float.
  const Case kCases[] = {
      {"set p1 3.5", "ok p1 3.5"},
      {"get p1", "ok p1 3.5"},
      {"set failure 200", "ok failure 200"},
      {"set mode 7", "ok mode 7"},  // any code, to show the terminal a mode it must ignore
      {"set qm_q 250.0", "ok qm_q 250"},
      {"get reg 0x35 f", "ok reg 0x0035 250f"},
      {"set reg 0x25 1.5f", "ok reg 0x0025 1.5f"},
      {"get pa_p2v", "ok pa_p2v 1.5"},
      {"get reg 0x26", "ok reg 0x0026 0x3FC0"},
      {"set reg 0x41 300", "ok reg 0x0041 0x012C"},
      {"get period_p", "ok period_p 300"},
      {"set reg 0x49 -1", "ok reg 0x0049 0xFFFF"},
      {"set filter 0", "ok filter 0"},
      {"get reg 0x1F", "ok reg 0x001F 0x00C8"},  // the failure code in the measurement block
      {"set p2 nan", "ok p2 nan"},
      // Beyond the float range: rounded as IEEE 754 does, never undefined.
      {"set p1 1e300", "ok p1 inf"},
      {"set p1 -1e300", "ok p1 -inf"},
      {"set p1 3.40282356e38", "ok p1 3.402823e+38"},
      {"set reg 0x25 1e300f", "ok reg 0x0025 inff"},
  };
  SimRig rig;
  for (const Case& c : kCases) EXPECT_EQ(rig.Command(c.command), c.reply) << c.command;
}

TEST(RegsimCommands, BadCommandsAnswerWithAnErrorAndChangeNothing) {
  // The rows cover empty and unknown commands, missing, surplus and malformed arguments, and
  // values just outside a range, such as 256 for valves or 257 for noise.
  const char* const kBad[] = {
      "",
      "frobnicate",
      "set",
      "set p1",
      "set p1 abc",
      "set p1 1x",
      "set nosuch 1",
      "set mains 2",
      "set failure -1",
      "set valves 256",
      "set reg 0x50 1",
      "set reg 0x4E 1.0f",
      "set reg 0x25 70000",
      "get reg 0x10",
      "silent maybe",
      "short-next -1",
      "exception-next 0",
      "delay-next 1e3",
      "delay-function",
      "delay-function 4",
      "delay-function 0 100",
      "delay-function 128 100",
      "delay-function 4 0",
      "delay-function 4@ 100",
      "delay-function @37 100",
      "delay-function 4@0x10000 100",
      "delay-function 4 100 7",
      "delay-function off 7",
      "late-tail 0",
      "noise 0",
      "noise 257",
      "address 123",
      "address xy",
      "set p1 1 2 3 4 5 6",
  };
  SimRig rig;
  // Status is taken before and after the whole list, so a command that stores part of its input
  // before it fails is caught if status shows that part.
  const std::string before = rig.Command("status");
  for (const char* line : kBad) {
    const std::string reply = rig.Command(line);
    // rfind with position 0 is a prefix test: it matches only at the start of the reply.
    EXPECT_EQ(reply.rfind("error ", 0), 0u) << line << " -> " << reply;
    // A client that reads up to the newline would take a two-line reply for two replies.
    EXPECT_EQ(reply.find('\n'), std::string::npos);
  }
  EXPECT_EQ(rig.Command("status"), before);
  // A refused command must not put bytes on the line either.
  EXPECT_TRUE(rig.sink.writes.empty());
}

TEST(RegsimCommands, QuitAndHelp) {
  SimRig rig;
  char reply[regsim::kCommandReplyCapacity];
  // RunCommand is called directly because the quit flag is in its result, while the rig's Command
  // is used for the reply text alone.
  EXPECT_TRUE(regsim::RunCommand(rig.sim, "quit", 0, reply, sizeof reply).quit);
  EXPECT_STREQ(reply, "ok bye");
  // The flag belongs to the one command: the next one on the same simulator reports false again.
  EXPECT_FALSE(regsim::RunCommand(rig.sim, "status", 0, reply, sizeof reply).quit);
  const std::string help = rig.Command("help");
  for (const char* word : {"late-tail", "exception-next", "filter_f", "qm_p2n2"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
}

TEST(RegsimCommands, LineReaderSplitsLinesAndRefusesOverlongOnes) {
  regsim::LineReader reader;
  std::vector<std::string> lines;
  std::vector<bool> too_long;
  // The text is copied into a string at once, so the checks below do not depend on the reader's
  // buffer.
  auto collect = [&](const char* line, bool overlong) {
    lines.push_back(line);
    too_long.push_back(overlong);
  };
  // No newline yet, so nothing may be reported; the three bytes wait for the next feed.
  reader.Feed("sta", 3, collect);
  // Completes "status", drops the carriage return with the newline, and leaves "qu" as the start
  // of the next line.
  reader.Feed("tus\r\nqu", 7, collect);
  const std::string overlong(400, 'x');
  reader.Feed(overlong.data(), overlong.size(), collect);
  // The first newline ends the overlong line, and the reader must recover so that "quit" arrives
  // as an ordinary line.
  reader.Feed("\nquit\n", 6, collect);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "status");
  EXPECT_FALSE(too_long[0]);
  EXPECT_TRUE(too_long[1]);  // "qu" and the 400 x: refused whole, not run in pieces
  EXPECT_EQ(lines[2], "quit");
  EXPECT_FALSE(too_long[2]);
}

TEST(RegsimOptions, ParsesTheCommandLine) {
  const char* argv[] = {"regsim",     "--address",   "1F",    "--log", "/tmp/l",
                        "--control",  "/tmp/c",      "--gap", "5",     "--no-noise",
                        "--no-plant", "--keep-open", "/dev/x"};
  regsim::Options o;
  char error[128] = "";
  // The count has to match the entries of argv, with the program name included: 13.
  ASSERT_TRUE(regsim::ParseOptions(13, argv, &o, error, sizeof error)) << error;
  // The address is read as hexadecimal without a prefix, so "1F" gives 31.
  EXPECT_EQ(o.address, 0x1F);
  EXPECT_STREQ(o.log_path, "/tmp/l");
  EXPECT_STREQ(o.control_path, "/tmp/c");
  EXPECT_EQ(o.gap_ms, 5);
  EXPECT_FALSE(o.noise);
  EXPECT_FALSE(o.plant);
  EXPECT_TRUE(o.keep_open);
  EXPECT_STREQ(o.device, "/dev/x");

  // In order: no device, an address beyond one byte, an option without its value, a zero gap, a
  // refused step, an unknown option, and two devices.
  const std::vector<std::vector<const char*>> kBad = {
      {"regsim"},
      {"regsim", "--address", "100", "/dev/x"},
      {"regsim", "--address"},
      {"regsim", "--gap", "0", "/dev/x"},
      {"regsim", "--step", "5", "/dev/x"},
      {"regsim", "--frob", "/dev/x"},
      {"regsim", "/dev/x", "/dev/y"},
  };
  for (const auto& args : kBad) {
    EXPECT_FALSE(
        regsim::ParseOptions(static_cast<int>(args.size()), args.data(), &o, error, sizeof error))
        << args.back();
  }
}

}  // namespace
}  // namespace regsim_test
