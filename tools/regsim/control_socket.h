// The optional command socket: a UNIX stream socket on which test scripts
// connect and send the same command lines as on standard input.
#pragma once
#include <cstddef>

#include "line_reader.h"

namespace regsim {

constexpr int kMaxControlClients = 4;

class ControlSocket {
 public:
  ControlSocket() = default;
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;
  ~ControlSocket() { Close(); }

  // Listens on `path`, replacing a stale socket there (but no other file).
  bool Listen(const char* path, char* error, std::size_t capacity);
  // Closes every connection and removes the socket file.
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
  int listen_fd_ = -1;
  char path_[108] = {};
  Client clients_[kMaxControlClients];
};

}  // namespace regsim
