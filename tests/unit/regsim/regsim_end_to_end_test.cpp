// The real regsim program on one end of a socat pty pair, a master on the
// other: the bytes on the wire, the log, the control socket, the exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/child_process.h"
#include "sim_rig.h"

namespace regsim_test {
namespace {

using Clock = std::chrono::steady_clock;

// Tests the PATH entries in turn: "a:b" asks for a/socat, then b/socat, up to the first that may
// be executed. An unset PATH reads as empty and gives false.
bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Polls `done` every 10 ms and asks once more after the deadline, so a condition that came true
// during the last sleep still counts. After the first true it is not called again, which WaitExit
// needs: its predicate reaps the process, and that works only once.
bool WaitFor(const std::function<bool()>& done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The exit status, or -1 if the process has not ended within `ms`.
int WaitExit(pid_t pid, int ms) {
  int status = 0;
  const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, ms);
  if (!ended) return -1;
  // A death by signal becomes 128 plus its number, as in a shell: SIGTERM (15) gives 143, distinct
  // from a clean 0 and from the -1 of a timeout.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class RegsimOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed ASSERT leaves SetUp early, but TearDown still runs; pids of -1 and an
    // empty dir_ tell it what was never set up.
    if (!OnPath("socat")) GTEST_SKIP() << "socat is not installed: regsim end-to-end skipped";
    char pattern[] = "/tmp/regsim-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    socat_ = SpawnWithOutput(
        {"socat", "pty,raw,echo=0,link=" + dir_ + "/com1", "pty,raw,echo=0,link=" + dir_ + "/sim"},
        dir_ + "/socat.out");
    ASSERT_GT(socat_, 0);
    // regsim is given the sim link by name, so the links must exist before it starts.
    ASSERT_TRUE(WaitFor([&] { return Exists(dir_ + "/com1") && Exists(dir_ + "/sim"); }, 3000));
    regsim_ = SpawnWithOutput({REGSIM_BINARY, "--address", "01", "--log", dir_ + "/log",
                               "--control", dir_ + "/ctl", "--no-noise", dir_ + "/sim"},
                              dir_ + "/regsim.out");
    ASSERT_GT(regsim_, 0);
    ASSERT_TRUE(WaitFor([&] { return Exists(dir_ + "/ctl"); }, 3000)) << Output();
  }

  // regsim is stopped before socat, so that it does not lose its device first. The check for a pid
  // above 0 matters: kill with -1 would signal every process this user may signal.
  void TearDown() override {
    for (pid_t* pid : {&regsim_, &socat_}) {
      if (*pid > 0) {
        kill(*pid, SIGTERM);
        WaitExit(*pid, 2000);
        *pid = -1;
      }
    }
    if (!dir_.empty()) {
      // rmdir removes only an empty directory, so a file that a new test writes there must be
      // added to this list.
      for (const char* name :
           {"com1", "sim", "ctl", "log", "socat.out", "regsim.out", "second.out"}) {
        unlink((dir_ + "/" + name).c_str());
      }
      rmdir(dir_.c_str());
    }
  }

  std::string Output() { return ReadFile(dir_ + "/regsim.out"); }

  // The master's side: raw, as the terminal opens it.
  int OpenMaster() {
    const int fd = open((dir_ + "/com1").c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
  }

  // Gathers a reply that may come in pieces, until `want` bytes are there or `ms` has passed. A
  // timeout returns what came so far, and the last read can bring more than `want`.
  static std::vector<std::uint8_t> ReadReply(int fd, std::size_t want, int ms) {
    std::vector<std::uint8_t> got;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < want && Clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      std::uint8_t chunk[64];
      const ssize_t n = read(fd, chunk, sizeof chunk);
      if (n > 0) got.insert(got.end(), chunk, chunk + n);
    }
    return got;
  }

  // Opens a new connection for each command and returns the answer without its newline. A failed
  // connection gives an empty string.
  std::string Control(const std::string& line) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/ctl", dir_.c_str());
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      const std::string text = line + "\n";
      (void)!write(fd, text.data(), text.size());
      char c = 0;
      while (read(fd, &c, 1) == 1 && c != '\n') reply += c;
    }
    close(fd);
    return reply;
  }

  std::string dir_;
  pid_t socat_ = -1;
  pid_t regsim_ = -1;
};

TEST_F(RegsimOverPty, ASecondSimulatorOnTheSameControlPathRefusesToStart) {
  const pid_t second =
      SpawnWithOutput({REGSIM_BINARY, "--control", dir_ + "/ctl", "--no-stdin", dir_ + "/sim"},
                      dir_ + "/second.out");
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitExit(second, 3000), 1);
  EXPECT_NE(ReadFile(dir_ + "/second.out").find("another regsim listens on it"), std::string::npos)
      << ReadFile(dir_ + "/second.out");
  EXPECT_EQ(Control("status").rfind("ok address 01 ", 0), 0u) << "the first still answers";
}

TEST_F(RegsimOverPty, AnswersRemoteConnectLogsItAndQuitsOnCommand) {
  const int master = OpenMaster();
  ASSERT_GE(master, 0);
  // Address 01, function 04, register 0x0020, count 1 and two CRC bytes; the 7-byte reply holds a
  // byte count of 02 and the value 0000.
  const std::vector<std::uint8_t> request = Bytes("01 04 00 20 00 01 30 00");
  ASSERT_EQ(write(master, request.data(), request.size()), 8);
  EXPECT_EQ(Hex(ReadReply(master, 7, 2000)), "01 04 02 00 00 B9 30");

  EXPECT_EQ(Control("status").rfind("ok address 01 ", 0), 0u);
  EXPECT_EQ(Control("quit"), "ok bye");
  EXPECT_EQ(WaitExit(regsim_, 2000), 0) << Output();
  // Already reaped: -1 keeps TearDown from signalling a pid the system may have reused.
  regsim_ = -1;
  close(master);

  const std::string log = ReadFile(dir_ + "/log");
  EXPECT_NE(log.find(" in  01 04 00 20 00 01 30 00\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" out 01 04 02 00 00 B9 30\n"), std::string::npos) << log;
  EXPECT_FALSE(Exists(dir_ + "/ctl"));  // the socket is removed on the way out
}

TEST_F(RegsimOverPty, EndsCleanlyWhenTheDeviceGoesAway) {
  kill(socat_, SIGTERM);
  // Whatever status socat ends with will do; only the -1 of a timeout fails.
  EXPECT_GE(WaitExit(socat_, 2000), 0);
  socat_ = -1;
  EXPECT_EQ(WaitExit(regsim_, 3000), 0) << Output();
  regsim_ = -1;
  EXPECT_NE(Output().find("gone"), std::string::npos) << Output();
}

}  // namespace
}  // namespace regsim_test
