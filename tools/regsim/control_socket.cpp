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

bool ControlSocket::Listen(const char* path, char* error, std::size_t capacity) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof address.sun_path) {
    std::snprintf(error, capacity, "control path too long: %s", path);
    return false;
  }
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
  struct stat existing {};
  if (lstat(path, &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode)) {
      std::snprintf(error, capacity, "%s exists and is not a socket", path);
      return false;
    }
    unlink(path);
  }
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0 ||
      bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listen_fd_, kMaxControlClients) != 0) {
    std::snprintf(error, capacity, "cannot listen on %s: %s", path, std::strerror(errno));
    if (listen_fd_ >= 0) close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  std::snprintf(path_, sizeof path_, "%s", path);
  return true;
}

void ControlSocket::Close() {
  for (int slot = 0; slot < kMaxControlClients; ++slot) CloseClient(slot);
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    listen_fd_ = -1;
    unlink(path_);
  }
}

void ControlSocket::Accept() {
  const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  for (Client& c : clients_) {
    if (c.fd < 0) {
      c.fd = fd;
      c.lines = LineReader();
      return;
    }
  }
  static const char kBusy[] = "error too many connections\n";
  (void)!send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL);
  close(fd);
}

void ControlSocket::CloseClient(int slot) {
  Client& c = clients_[slot];
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
}

void ControlSocket::SendLine(int slot, const char* text) {
  Client& c = clients_[slot];
  if (c.fd < 0) return;
  char line[kCommandReplyCapacity + 1];
  int length = std::snprintf(line, sizeof line, "%s\n", text);
  if (length < 0) return;
  if (static_cast<std::size_t>(length) >= sizeof line) {  // cut, keeping the newline
    length = static_cast<int>(sizeof line - 1);
    line[length - 1] = '\n';
  }
  const auto want = static_cast<std::size_t>(length);
  if (send(c.fd, line, want, MSG_NOSIGNAL) != static_cast<ssize_t>(want)) CloseClient(slot);
}

}  // namespace regsim
