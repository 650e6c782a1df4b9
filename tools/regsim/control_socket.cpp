// UNIX socket set-up and connections.
#include "control_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace regsim {

namespace {

// Opens the listening UNIX socket, keeps its connections in a fixed array of slots, and removes
// the socket file again on closing. Listen tries to bind first; if the address is taken it probes
// for a live listener, and only when there is none does it unlink the file and bind again. The
// helpers hand the reason for a failure to Listen through errno, so they keep it across their own
// close calls. Accept, CloseClient and SendLine then work on slots, where a descriptor of -1 marks
// a free one.
enum class Listener { Answers, Absent, Unknown };

// Whether a simulator listens on the socket at `address`: a connection is
// taken (or queued) when one does, refused when the file is left over.
Listener ProbeListener(const sockaddr_un& address) {
  // Non-blocking, so that a listener with a full queue cannot hold up the start.
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe < 0) return Listener::Unknown;
  const int result = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Saved at once because close may change errno.
  const int reason = errno;
  close(probe);
  // EAGAIN means that the queue of waiting connections is full, which takes a live listener.
  if (result == 0 || reason == EAGAIN || reason == EINPROGRESS) return Listener::Answers;
  // ENOENT covers a file that vanished after the failed bind; the path is then free just the same.
  if (reason == ECONNREFUSED || reason == ENOENT) return Listener::Absent;
  errno = reason;
  return Listener::Unknown;
}

}  // namespace

// On failure listen_fd_ is -1 again, so Listen can call this a second time and Close knows there
// is nothing to remove.
bool ControlSocket::BindAndListen(const void* address, std::size_t length) {
  // Non-blocking so that Accept returns at once if the waiting connection has gone by then.
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0) return false;
  if (bind(listen_fd_, static_cast<const sockaddr*>(address), static_cast<socklen_t>(length)) ==
          0 &&
      listen(listen_fd_, kMaxControlClients) == 0) {
    return true;
  }
  const int reason = errno;
  close(listen_fd_);
  listen_fd_ = -1;
  errno = reason;
  return false;
}

bool ControlSocket::Listen(const char* path, char* error, std::size_t capacity) {
  if (listen_fd_ >= 0) {
    std::snprintf(error, capacity, "already listening on %s", path_);
    return false;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The comparison leaves room for the terminating zero.
  if (std::strlen(path) >= sizeof address.sun_path) {
    std::snprintf(error, capacity, "control path too long: %s", path);
    return false;
  }
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
  // Binding never replaces a file; only a socket found dead is removed, and
  // the bind tried once more.
  bool bound = BindAndListen(&address, sizeof address);
  if (!bound && errno == EADDRINUSE) {
    struct stat existing {};
    // lstat looks at the name itself, so a symbolic link is refused even if it leads to a socket.
    if (lstat(path, &existing) == 0 && !S_ISSOCK(existing.st_mode)) {
      std::snprintf(error, capacity, "%s exists and is not a socket", path);
      return false;
    }
    switch (ProbeListener(address)) {
      case Listener::Answers:
        std::snprintf(
            error, capacity,
            "%s is in use: another regsim listens on it (stop it or choose another --control path)",
            path);
        return false;
      case Listener::Unknown:
        std::snprintf(error, capacity, "cannot tell whether %s is in use: %s", path,
                      std::strerror(errno));
        return false;
      case Listener::Absent:
        unlink(path);
        // A second failure is not retried; it falls to the message below with the errno of this
        // attempt.
        bound = BindAndListen(&address, sizeof address);
        break;
    }
  }
  if (!bound) {
    std::snprintf(error, capacity, "cannot listen on %s: %s", path, std::strerror(errno));
    return false;
  }
  // Device and inode identify the file just made, so Close can tell it from a later one under the
  // same name.
  struct stat made {};
  if (stat(path, &made) == 0) {
    device_ = static_cast<unsigned long long>(made.st_dev);
    inode_ = static_cast<unsigned long long>(made.st_ino);
  }
  std::snprintf(path_, sizeof path_, "%s", path);
  return true;
}

// Also run by the destructor. After an earlier Close it finds the descriptors at -1 and returns
// before it touches the path.
void ControlSocket::Close() {
  for (int slot = 0; slot < kMaxControlClients; ++slot) CloseClient(slot);
  if (listen_fd_ < 0) return;
  close(listen_fd_);
  listen_fd_ = -1;
  // Another simulator may have taken the path over since (after removing
  // this one's file): its socket stays.
  struct stat now {};
  if (lstat(path_, &now) == 0 && S_ISSOCK(now.st_mode) &&
      static_cast<unsigned long long>(now.st_dev) == device_ &&
      static_cast<unsigned long long>(now.st_ino) == inode_) {
    unlink(path_);
  }
}

void ControlSocket::Accept() {
  const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  for (Client& c : clients_) {
    if (c.fd < 0) {
      c.fd = fd;
      // A fresh reader, so an unfinished line from the slot's previous client is not joined to the
      // new one's input.
      c.lines = LineReader();
      return;
    }
  }
  static const char kBusy[] = "error too many connections\n";
  (void)!send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL);
  close(fd);
}

// Leaves `lines` alone: SendLine can get here while that reader is still feeding lines to
// Runner::ReadClient. Does nothing for a slot already free.
void ControlSocket::CloseClient(int slot) {
  Client& c = clients_[slot];
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
}

void ControlSocket::SendLine(int slot, const char* text) {
  Client& c = clients_[slot];
  // The client may have been dropped while an earlier line of the same read was answered.
  if (c.fd < 0) return;
  char line[kCommandReplyCapacity + 1];
  int length = std::snprintf(line, sizeof line, "%s\n", text);
  if (length < 0) return;
  // For a text of 700 characters, length becomes 640, the newline goes to index 639 and the zero
  // stays at 640.
  if (static_cast<std::size_t>(length) >= sizeof line) {  // cut, keeping the newline
    length = static_cast<int>(sizeof line - 1);
    line[length - 1] = '\n';
  }
  const auto want = static_cast<std::size_t>(length);
  // A partial send counts as failure too, since the rest of the line is not kept for later.
  if (send(c.fd, line, want, MSG_NOSIGNAL) != static_cast<ssize_t>(want)) CloseClient(slot);
}

}  // namespace regsim
