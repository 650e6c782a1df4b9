// The optional command socket: a UNIX stream socket on which test scripts
// connect and send the same command lines as on standard input.
#pragma once
#include <cstddef>

#include "line_reader.h"

namespace regsim {

// Test scripts, a watching operator and a driver may each hold a connection;
// one beyond the limit is told "error too many connections" and closed.
constexpr int kMaxControlClients = 16;

class ControlSocket {
 public:
  ControlSocket() = default;
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;
  ~ControlSocket() { Close(); }

  // Listens on `path`. A socket there that nobody listens on (left by a
  // simulator that died) is replaced; one that answers belongs to a running
  // simulator and is refused, as is any other file.
  bool Listen(const char* path, char* error, std::size_t capacity);
  // Closes every connection and removes the socket file, if the file at the
  // path is still the socket this one made.
  void Close();

  int listen_fd() const { return listen_fd_; }
  // Takes a waiting connection; one beyond the limit is closed at once.
  void Accept();

  struct Client {
    int fd = -1;
    LineReader lines;
  };
  Client& client(int slot) { return clients_[slot]; }
  void CloseClient(int slot);
  // Sends a line and its newline; a client that does not take it is dropped.
  void SendLine(int slot, const char* text);

 private:
  // Binds and listens on `address`; false (errno set) when it cannot.
  bool BindAndListen(const void* address, std::size_t length);

  int listen_fd_ = -1;
  char path_[108] = {};
  unsigned long long device_ = 0;  // the socket file this one made
  unsigned long long inode_ = 0;
  Client clients_[kMaxControlClients];
};

}  // namespace regsim
