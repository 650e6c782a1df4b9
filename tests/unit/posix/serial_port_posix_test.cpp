// The POSIX serial port over a pseudo-terminal of this process: exclusive
// open, line settings, the read time-outs, purge, abort and hang-up.
#include "posix/serial_port_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fakes/outcome_printers.h"
#include "hayes/hayes_channel.h"
#include "posix/clock_posix.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// The master side of a pty; the port under test opens the slave by name.
class PtyPair {
 public:
  PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // The slave can be opened only after it has been granted and unlocked. If a step fails the
    // name stays empty, which the tests check before they use the pair. ptsname returns a static
    // buffer, so the name is copied.
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
      slaveName_ = ptsname(master_);
    }
  }
  ~PtyPair() { CloseMaster(); }
  const char* SlaveName() const { return slaveName_.c_str(); }
  void Send(const Bytes& bytes) {
    // A short write counts as a failure too. The fatal check leaves only this helper, not the test
    // that called it.
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the port wrote, read within `waitMs`.
  Bytes Received(int waitMs = 200) {
    Bytes out;
    pollfd fd{master_, POLLIN, 0};
    // A hang-up without data reports no POLLIN and ends the loop as well as a time-out does.
    while (::poll(&fd, 1, waitMs) > 0 && (fd.revents & POLLIN) != 0) {
      std::uint8_t chunk[64];
      ssize_t n = ::read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      out.insert(out.end(), chunk, chunk + n);
      // The long wait is for the first bytes only. After that, 20 ms of silence count as the end,
      // so a test does not spend the full wait on every frame.
      waitMs = 20;
    }
    return out;
  }
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    // A test may close the master itself to play a hang-up; the -1 keeps the destructor from
    // closing the same descriptor number again.
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string slaveName_;
};

long ElapsedMs(Clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Each test gets its own pty with the port already open on the slave and the line settings
// applied. Time-outs are not set here, so a test that reads or writes sets them first.
class PosixSerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(std::string(pty.SlaveName()).empty());
    ASSERT_EQ(port.Open(pty.SlaveName()), DeviceOutcome::Ok);
    ASSERT_EQ(port.ApplyLineSettings(), DeviceOutcome::Ok);
  }
  // Short time-outs keep the tests fast; the rules are those of the link.
  void UseTimeouts(std::uint32_t interval, std::uint32_t multiplier, std::uint32_t constant) {
    // A read may last `multiplier` times the bytes asked for plus `constant`, in milliseconds;
    // `interval` limits the silence after a byte. The last two values stay the same in all tests.
    ASSERT_EQ(port.ApplyTimeouts({interval, multiplier, constant, 500, 500}), DeviceOutcome::Ok);
  }

  // Members are destroyed in reverse order, so the port closes the slave before the master goes
  // away.
  PtyPair pty;
  PosixSerialPort port;
};

TEST_F(PosixSerialPortTest, OpensExistingDevicesOnlyAndOnlyOnceAtATime) {
  PosixSerialPort second;
  // The reason for the refusal is left open here; the table of outcomes below checks it.
  EXPECT_NE(second.Open(pty.SlaveName()), DeviceOutcome::Ok)
      << "a second open of the same device fails";
  EXPECT_NE(second.Open("/dev/orb-no-such-port"), DeviceOutcome::Ok);
  EXPECT_FALSE(second.IsOpen());
  port.Close();
  EXPECT_EQ(second.Open(pty.SlaveName()), DeviceOutcome::Ok) << "free again after the close";
}

// Drops the capabilities that let root past TIOCEXCL and the file modes.
bool DropOpenPrivileges() {
  // Pid 0 means the calling process. Version 3 of this interface describes the capabilities in two
  // blocks of 32 bits, hence the array of two.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (int capability : {CAP_SYS_ADMIN, CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    // Capability n is bit n % 32 of block n / 32; CAP_SYS_ADMIN, 21, is bit 21 of block 0.
    // Clearing the effective set is enough, since that is the set the kernel checks on an open.
    data[capability / 32].effective &= ~(1u << (capability % 32));
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

// Opens `path` and applies the line settings in a child process without
// those privileges, as an operator's program runs; the outcome of the first
// step that is not Ok (Ok when both are).
DeviceOutcome OpenAsAnOperator(const char* path) {
  // The privileges are dropped in a child, so the test process keeps its own for the remaining
  // cases.
  const pid_t child = ::fork();
  if (child == 0) {
    // The outcome travels back as the exit status, which holds 8 bits; 100 is kept for a failed
    // drop and must not be the value of an outcome. `_exit` ends the child without running the
    // exit handlers and stream buffers it inherited from the test process.
    if (!DropOpenPrivileges()) ::_exit(100);
    PosixSerialPort port;
    DeviceOutcome outcome = port.Open(path);
    if (outcome == DeviceOutcome::Ok) outcome = port.ApplyLineSettings();
    ::_exit(static_cast<int>(outcome));
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    // The failure is recorded here, so the Ok returned next cannot make the test pass, even in a
    // row that expects Ok.
    ADD_FAILURE() << "the child did not run";
    return DeviceOutcome::Ok;
  }
  EXPECT_NE(WEXITSTATUS(status), 100) << "the privileges could not be dropped";
  return static_cast<DeviceOutcome>(WEXITSTATUS(status));
}

TEST(PosixSerialPortOutcomes, EachRefusalOfAnOpenIsTold) {
  PtyPair pty;
  ASSERT_FALSE(std::string(pty.SlaveName()).empty());
  // mkdtemp writes the final name into this array, so it must be a modifiable copy and not a
  // pointer to a literal.
  char folder[] = "/tmp/orb-port-outcomes-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string locked = std::string(folder) + "/locked";
  // Mode 0 applies to later opens; the one that creates the file still gets its descriptor. If the
  // open failed, close(-1) would return -1 and the check would catch it.
  ASSERT_EQ(::close(::open(locked.c_str(), O_CREAT | O_WRONLY, 0)), 0);  // mode 000

  // The path through a file and the absent name must both come out as Missing. Busy stands for a
  // device held by someone else and for one without access alike, while /dev/null opens but
  // refuses terminal settings.
  const struct {
    const char* what;
    std::string path;
    std::function<int()> hold;  // a descriptor kept open during the open, or -1
    DeviceOutcome outcome;
  } cases[] = {
      {"no such device", "/dev/orb-no-such-port", [] { return -1; }, DeviceOutcome::Missing},
      {"a path through a file", "/etc/hostname/tty", [] { return -1; }, DeviceOutcome::Missing},
      {"a pty held in exclusive mode", pty.SlaveName(),
       [&] {
         // The descriptor is returned open, because the exclusive mode has to be in force while
         // the child tries its own open. The caller clears the mode and closes it.
         const int fd = ::open(pty.SlaveName(), O_RDWR | O_NOCTTY);
         if (fd >= 0) ::ioctl(fd, TIOCEXCL);
         return fd;
       },
       DeviceOutcome::Busy},
      {"a device without access", locked, [] { return -1; }, DeviceOutcome::Busy},
      {"not a terminal", "/dev/null", [] { return -1; }, DeviceOutcome::SettingsRefused},
      {"a free pty", pty.SlaveName(), [] { return -1; }, DeviceOutcome::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int held = c.hold();
    EXPECT_EQ(OpenAsAnOperator(c.path.c_str()), c.outcome);
    // Exclusive mode belongs to the terminal, not to the descriptor. The last row opens the same
    // pty and expects Ok, so the mode is cleared before the close.
    if (held >= 0) {
      ::ioctl(held, TIOCNXCL);
      ::close(held);
    }
  }
  // The lock keeps out even an opener whom the exclusive mode lets through.
  PosixSerialPort first, second;
  ASSERT_EQ(first.Open(pty.SlaveName()), DeviceOutcome::Ok);
  // This runs with the full privileges of the test process, so under root the exclusive mode alone
  // would not produce Busy.
  EXPECT_EQ(second.Open(pty.SlaveName()), DeviceOutcome::Busy);
  EXPECT_EQ(first.Open(pty.SlaveName()), DeviceOutcome::Busy) << "open already";
  // rmdir removes only an empty folder, so the file has to go first.
  std::remove(locked.c_str());
  ::rmdir(folder);
}

TEST_F(PosixSerialPortTest, LineSettingsAreRaw9600EightNoneTwoAndKeepHardwareFlowControl) {
  // The port gives up the device so that a plain descriptor can change its settings beforehand.
  port.Close();
  {
    int fd = ::open(pty.SlaveName(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(fd, &before), 0);
    // Both bits are set on purpose: parity must be gone after the port has applied its settings,
    // while hardware flow control must have survived. Starting from cleared bits would prove
    // neither.
    before.c_cflag |= CRTSCTS | PARENB;
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &before), 0);
    ::close(fd);
  }
  ASSERT_EQ(port.Open(pty.SlaveName()), DeviceOutcome::Ok);
  ASSERT_EQ(port.ApplyLineSettings(), DeviceOutcome::Ok);
  int fd = ::open(pty.SlaveName(), O_RDONLY | O_NOCTTY | O_NONBLOCK);  // root passes TIOCEXCL
  if (fd < 0) GTEST_SKIP() << "cannot inspect the settings without a second descriptor";
  termios after{};
  ASSERT_EQ(::tcgetattr(fd, &after), 0);
  ::close(fd);
  EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B9600));
  EXPECT_EQ(cfgetispeed(&after), static_cast<speed_t>(B9600));
  EXPECT_EQ(after.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_NE(after.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(after.c_cflag & PARENB, 0u);
  EXPECT_NE(after.c_cflag & CRTSCTS, 0u) << "flow control keeps its value";
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), 0u);
  // IXON would take the bytes 0x11 and 0x13 out of the data as flow control, and ICRNL would turn
  // 0x0D into 0x0A; a binary frame may contain all of them.
  EXPECT_EQ(after.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(after.c_oflag & OPOST, 0u);
}

TEST_F(PosixSerialPortTest, WriteSendsTheFrameUnchanged) {
  UseTimeouts(200, 100, 200);
  // The frame includes 0x00, 0x0D, 0x0A, 0x11 and 0x13, bytes that a terminal in its usual mode
  // may treat as control characters or translate.
  const Bytes frame = {0x01, 0x04, 0x00, 0x20, 0x00, 0x01, 0x30, 0x00, 0x0D, 0x0A, 0x11, 0x13};
  port.Write(frame.data(), static_cast<std::uint32_t>(frame.size()));
  EXPECT_EQ(pty.Received(), frame);
}

TEST_F(PosixSerialPortTest, ReadEndsWithTheCountAtOnce) {
  UseTimeouts(200, 1000, 1000);
  // One byte more than the read asks for. The read must stop at seven without waiting for its
  // total of 7 x 1000 + 1000 = 8000 ms.
  pty.Send({1, 2, 3, 4, 5, 6, 7, 8});
  std::uint8_t buffer[7];
  std::uint32_t got = 0;
  const auto start = Clock::now();
  EXPECT_TRUE(port.Read(buffer, 7, &got));
  EXPECT_EQ(got, 7u);
  EXPECT_LT(ElapsedMs(start), 1000) << "did not wait for the time-outs";
  EXPECT_EQ(Bytes(buffer, buffer + 7), (Bytes{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(PosixSerialPortTest, ReadOfNothingEndsAfterTheTotalTimeout) {
  UseTimeouts(50, 20, 100);  // 7 bytes: 240 ms
  std::uint8_t buffer[7];
  // The start value differs from zero, so the zero checked below must have been written by the
  // read. A time-out without data still returns true.
  std::uint32_t got = 99;
  const auto start = Clock::now();
  EXPECT_TRUE(port.Read(buffer, 7, &got));
  const long elapsed = ElapsedMs(start);
  EXPECT_EQ(got, 0u);
  EXPECT_GE(elapsed, 240) << "the interval time-out only starts with a first byte";
  EXPECT_LT(elapsed, 3000);
}

TEST_F(PosixSerialPortTest, ReadEndsAfterTheIntervalOfSilenceWithTheBytesSoFar) {
  UseTimeouts(100, 1000, 1000);  // total 43 s: only the interval can end it
  // The clock starts before the first byte is sent, so the read's end lies at
  // least 30 ms (the gap) plus 100 ms (the interval) after it.
  const auto start = Clock::now();
  // The gap of 30 ms is shorter than the interval of 100 ms, so the second burst must join the
  // first in the same read.
  std::thread sender([this] {
    pty.Send({1, 2, 3});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pty.Send({4, 5});
  });
  std::uint8_t buffer[43];
  std::uint32_t got = 0;
  EXPECT_TRUE(port.Read(buffer, 43, &got));
  const long elapsed = ElapsedMs(start);
  sender.join();
  EXPECT_EQ(got, 5u);
  EXPECT_GE(elapsed, 130);
  EXPECT_LT(elapsed, 5000);
}

TEST_F(PosixSerialPortTest, PurgeDiscardsWhatArrivedBefore) {
  UseTimeouts(50, 10, 50);
  pty.Send({0xAA, 0xBB, 0xCC});
  // The pause lets the bytes reach the slave's input first; a purge that ran ahead of them would
  // find nothing to discard.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  port.FlushAndPurge();
  pty.Send({0x01, 0x02});
  std::uint8_t buffer[5];
  std::uint32_t got = 0;
  // Five bytes are asked for and two were sent after the purge, so any older byte left over would
  // come first and show in the comparison.
  EXPECT_TRUE(port.Read(buffer, 5, &got));
  EXPECT_EQ(Bytes(buffer, buffer + got), (Bytes{0x01, 0x02}));
}

TEST_F(PosixSerialPortTest, AbortFromAnotherThreadEndsABlockedReadAndCloseClearsIt) {
  UseTimeouts(200, 1000, 1000);
  std::thread aborter([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    port.AbortPending();
  });
  std::uint8_t buffer[41];
  std::uint32_t got = 0;
  const auto start = Clock::now();
  // Without the abort the read could last 41 x 1000 + 1000 = 42000 ms, so an end within 5 seconds
  // comes from the abort. False tells it apart from a time-out, which returns true.
  EXPECT_FALSE(port.Read(buffer, 41, &got));
  EXPECT_LT(ElapsedMs(start), 5000);
  aborter.join();

  port.Close();
  ASSERT_EQ(port.Open(pty.SlaveName()), DeviceOutcome::Ok);
  UseTimeouts(50, 10, 50);
  pty.Send({9});
  EXPECT_TRUE(port.Read(buffer, 1, &got)) << "an abort does not outlive the close";
  EXPECT_EQ(got, 1u);
}

// A modem's data channel released during a read: the channel's close gives
// the port back, and the modem layer's hang-up goes out on it and is answered.
TEST_F(PosixSerialPortTest, HangUpGoesOutAfterTheDataChannelWasReleased) {
  // The order matters: release during the read, port still refused, channel closed, port usable
  // again. If the close did not give the port back, the hang-up command could not be sent and the
  // line would stay up.
  UseTimeouts(200, 1000, 1000);
  PosixClock clock;
  const HayesTimes times;
  HayesDataChannel channel(port, clock, times, StandardHayesDialect());
  channel.Hand();
  std::thread releaser([&channel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    channel.AbortPending();
  });
  std::uint8_t buffer[8];
  std::uint32_t got = 0;
  EXPECT_FALSE(channel.Read(buffer, 8, &got));
  releaser.join();
  EXPECT_FALSE(port.Read(buffer, 1, &got)) << "the released step's next read is refused";

  channel.Close();
  UseTimeouts(50, 100, 200);
  EXPECT_TRUE(port.Write(reinterpret_cast<const std::uint8_t*>("ATH\r"), 4));
  EXPECT_EQ(pty.Received(), (Bytes{'A', 'T', 'H', '\r'}));
  // The answer is sent 50 ms late, well within the read's total of 2 x 100 + 200 = 400 ms, so the
  // read has to wait for it.
  std::thread modem([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pty.Send({'O', 'K'});
  });
  EXPECT_TRUE(port.Read(buffer, 2, &got));
  modem.join();
  EXPECT_EQ(got, 2u) << "the answer that arrives while the read waits";
}

TEST_F(PosixSerialPortTest, HungUpPeerFailsTheReadWithoutSpinning) {
  UseTimeouts(200, 1000, 1000);
  pty.CloseMaster();
  std::uint8_t buffer[41];
  std::uint32_t got = 0;
  // Processor time is measured next to elapsed time. A closed master makes poll return at once,
  // and a read that kept polling would use a full core until its time-out.
  const std::clock_t cpuStart = std::clock();
  const auto start = Clock::now();
  const bool ok = port.Read(buffer, 41, &got);
  EXPECT_LT(ElapsedMs(start), 5000);
  EXPECT_FALSE(ok);
  EXPECT_EQ(got, 0u);
  EXPECT_LT(std::clock() - cpuStart, CLOCKS_PER_SEC / 2) << "no busy loop";
  // The results are not checked, only that neither call blocks on a line whose other end is gone.
  port.Write(buffer, 8);  // must return too
  port.FlushAndPurge();
}

}  // namespace
