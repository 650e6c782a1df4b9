// termios set-up of the simulator's line.
#include "tty_port.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace regsim {

// The caller owns the returned descriptor. Failures after the open format the message before
// close(), which may overwrite errno.
int OpenTtyPort(const char* path, char* error, std::size_t capacity) {
  // O_NONBLOCK also keeps open() from waiting for carrier, since CLOCAL is set only further down.
  const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    std::snprintf(error, capacity, "cannot open %s: %s", path, std::strerror(errno));
    return -1;
  }
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) {
    std::snprintf(error, capacity, "%s is not a terminal: %s", path, std::strerror(errno));
    close(fd);
    return -1;
  }
  cfmakeraw(&tio);
  cfsetispeed(&tio, B9600);
  cfsetospeed(&tio, B9600);
  // CSIZE masks a multi-bit field, so it is cleared before CS8 is OR-ed in.
  tio.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB));
#ifdef CRTSCTS
  tio.c_cflag &= static_cast<tcflag_t>(~CRTSCTS);
#endif
  // CLOCAL ignores the modem control lines; CREAD enables the receiver.
  tio.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
  tio.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | IXANY));
  tio.c_cc[VMIN] = 1;  // with O_NONBLOCK: EAGAIN when empty, 0 only at hang-up
  tio.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &tio) != 0) {
    std::snprintf(error, capacity, "cannot set up %s: %s", path, std::strerror(errno));
    close(fd);
    return -1;
  }
  // Drops bytes queued under the previous line settings, so they aren't read as part of a frame.
  tcflush(fd, TCIOFLUSH);
  return fd;
}

}  // namespace regsim
