// The control socket's hold on its path: a live socket is never taken over,
// a dead one is replaced, and a closing simulator removes only its own file.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "regsim/control_socket.h"

namespace regsim_test {
namespace {

using regsim::ControlSocket;
using regsim::kMaxControlClients;

// snprintf cuts a path that does not fit sun_path and always terminates it. The temporary paths
// used here are short enough to stay whole.
sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  return address;
}

// A client connection to `path`; -1 when nobody listens there.
int ConnectTo(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = AddressOf(path);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

// A connection succeeds as soon as it fits the listener's backlog, so this works although the same
// thread never calls Accept.
bool Answers(const std::string& path) {
  const int fd = ConnectTo(path);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

// A socket file that nobody listens on: bound, then its socket closed.
void LeaveDeadSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = AddressOf(path);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Closing a bound Unix socket does not remove its file; connecting to what is left is refused.
  close(fd);
}

// The inode number serves as the file's identity, and 0 means there is no file. lstat looks at the
// path itself and does not follow a link.
ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class ControlSocketPath : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into the pattern, so it must be a writable array and not a
    // literal.
    char pattern[] = "/tmp/regsim-ctl-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/ctl";
  }
  void TearDown() override {
    // The file goes first because rmdir removes only an empty directory. If the test already
    // removed it, the failed unlink does no harm.
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  bool Listen(ControlSocket& socket) { return socket.Listen(path_.c_str(), error_, sizeof error_); }

  std::string dir_;
  std::string path_;
  char error_[256] = {};
};

TEST_F(ControlSocketPath, ASecondSimulatorIsRefusedAndTheFirstKeepsItsSocket) {
  ControlSocket first;
  ASSERT_TRUE(Listen(first)) << error_;
  const ino_t made = InodeOf(path_);
  {
    // The inner scope ends the refused socket's life before the inode is checked, so its
    // destructor is tested along with its failed Listen.
    ControlSocket second;
    EXPECT_FALSE(Listen(second));
    EXPECT_NE(std::string(error_).find("another regsim listens"), std::string::npos) << error_;
  }
  EXPECT_EQ(InodeOf(path_), made) << "the refused one neither replaced nor removed the file";
  EXPECT_TRUE(Answers(path_));
  first.Close();
  EXPECT_EQ(InodeOf(path_), 0u) << "its own socket is removed on close";
}

TEST_F(ControlSocketPath, ADeadSocketIsReplacedAndAnyOtherFileRefused) {
  LeaveDeadSocket(path_);
  // Confirms the starting point: without a dead socket at the path, the replacement below would
  // prove nothing.
  ASSERT_FALSE(Answers(path_));
  ControlSocket socket;
  EXPECT_TRUE(Listen(socket)) << error_;
  EXPECT_TRUE(Answers(path_));
  // The path must be free here, as fopen cannot open a socket file and the second half needs a
  // regular one.
  socket.Close();

  FILE* file = std::fopen(path_.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  ControlSocket refused;
  EXPECT_FALSE(Listen(refused));
  EXPECT_NE(std::string(error_).find("not a socket"), std::string::npos) << error_;
  struct stat st {};
  EXPECT_TRUE(lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) << "the file stays";
}

TEST_F(ControlSocketPath, ClosingRemovesOnlyItsOwnSocket) {
  ControlSocket first;
  ASSERT_TRUE(Listen(first)) << error_;
  // Somebody removed the file and another simulator listens at the path now.
  unlink(path_.c_str());
  // The first socket is still open but has lost its name, so a connection to the path reaches the
  // successor.
  ControlSocket successor;
  ASSERT_TRUE(Listen(successor)) << error_;
  const ino_t theirs = InodeOf(path_);
  // The path now names a file with another inode; removing by name alone would cut off the
  // successor.
  first.Close();
  EXPECT_EQ(InodeOf(path_), theirs);
  EXPECT_TRUE(Answers(path_));
}

TEST_F(ControlSocketPath, ServesTheDocumentedNumberOfClientsAndTellsTheNextOne) {
  ControlSocket socket;
  ASSERT_TRUE(Listen(socket)) << error_;
  // One client more than there are slots; the last entry is the one to be turned away.
  int clients[kMaxControlClients + 1];
  for (int& fd : clients) {
    fd = ConnectTo(path_);
    ASSERT_GE(fd, 0);
    // Accepting right after each connect fills the slots in order and keeps everything in one
    // thread.
    socket.Accept();
  }
  for (int slot = 0; slot < kMaxControlClients; ++slot) EXPECT_GE(socket.client(slot).fd, 0);
  char busy[64] = {};
  // One byte is held back and the buffer starts zeroed, so the text is terminated for the
  // comparison however much arrives.
  const ssize_t n = read(clients[kMaxControlClients], busy, sizeof busy - 1);
  EXPECT_GT(n, 0);
  EXPECT_STREQ(busy, "error too many connections\n");
  for (int fd : clients) close(fd);
}

}  // namespace
}  // namespace regsim_test
