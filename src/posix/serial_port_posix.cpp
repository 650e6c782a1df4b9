// The POSIX serial port: termios on a tty or pty, non-blocking I/O driven by
// poll() with the time-outs of the link, and a self-pipe that AbortPending
// writes to so that a blocked step ends at once.
#include "posix/serial_port_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>

namespace {

constexpr std::int64_t kNoDeadline = INT64_MAX;

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The deadline of `multiplier` per byte plus `constant`; none when both are 0,
// as the system treats a zero total time-out.
std::int64_t TotalDeadline(std::int64_t start, std::uint32_t multiplier, std::uint32_t constant,
                           std::uint32_t count) {
  if (multiplier == 0 && constant == 0) return kNoDeadline;
  return start + static_cast<std::int64_t>(multiplier) * count + constant;
}

void CloseQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

PosixSerialPort::PosixSerialPort() {
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
  }
}

PosixSerialPort::~PosixSerialPort() {
  Close();
  CloseQuietly(wakeRead_);
  CloseQuietly(wakeWrite_);
}

DeviceOutcome OpenOutcomeOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
      return DeviceOutcome::Missing;
    case EBUSY:
    case EACCES:
    case EPERM:
    case EWOULDBLOCK:  // flock: another opener holds the lock
      return DeviceOutcome::Busy;
    default:
      return DeviceOutcome::OpenFailed;
  }
}

DeviceOutcome PosixSerialPort::Open(const char* name) {
  if (fd_ >= 0) return DeviceOutcome::Busy;
  if (name == nullptr) return DeviceOutcome::Missing;
  if (wakeRead_ < 0) return DeviceOutcome::OpenFailed;
  // No O_CREAT: an existing device only. Non-blocking, so that poll() and
  // the time-outs, not the driver, decide how long a step waits. A tty in
  // exclusive mode (TIOCEXCL) refuses others with EBUSY.
  int fd = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    lastError_ = static_cast<std::uint32_t>(errno);
    return OpenOutcomeOfErrno(errno);
  }
  // flock keeps a second opener out even when it runs as root, which the
  // terminal's exclusive mode (TIOCEXCL) lets through.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    lastError_ = static_cast<std::uint32_t>(error);
    return OpenOutcomeOfErrno(error);
  }
  ::ioctl(fd, TIOCEXCL);
  DrainWakePipe();
  fd_ = fd;
  return DeviceOutcome::Ok;
}

DeviceOutcome PosixSerialPort::ApplyLineSettings() {
  if (SetRawLine()) return DeviceOutcome::Ok;
  lastError_ = static_cast<std::uint32_t>(errno);
  return DeviceOutcome::SettingsRefused;
}

bool PosixSerialPort::SetRawLine() {
  if (fd_ < 0) return false;
  termios settings{};
  if (::tcgetattr(fd_, &settings) != 0) return false;
  // Raw bytes: no line editing, echo, signals, translation or software flow
  // control, which would alter or swallow binary frames.
  settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                             ICRNL | IXON | IXOFF | IXANY | INPCK);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // 8 data bits, no parity, two stop bits; CRTSCTS keeps its value.
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD);
  settings.c_cflag |= static_cast<tcflag_t>(CS8 | CSTOPB | CREAD | CLOCAL);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (::cfsetispeed(&settings, B9600) != 0 || ::cfsetospeed(&settings, B9600) != 0) return false;
  return ::tcsetattr(fd_, TCSANOW, &settings) == 0;
}

DeviceOutcome PosixSerialPort::ApplyTimeouts(const LinkTimeouts& timeouts) {
  if (fd_ < 0) return DeviceOutcome::TimeoutsRefused;
  timeouts_ = timeouts;
  return DeviceOutcome::Ok;
}

void PosixSerialPort::FlushAndPurge() {
  // Everything written has gone to the driver in one synchronous write
  // already, so discarding both directions is the whole step here.
  if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

bool PosixSerialPort::Write(const std::uint8_t* bytes, std::uint32_t count) {
  if (fd_ < 0 || bytes == nullptr) return false;
  const std::int64_t deadline =
      TotalDeadline(NowMs(), timeouts_.writeTotalMultiplier, timeouts_.writeTotalConstant, count);
  std::uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<std::uint32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    if (WaitFor(POLLOUT, deadline) != WaitResult::Ready) return false;
  }
  return true;
}

bool PosixSerialPort::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) {
  std::uint32_t received = 0;
  if (got != nullptr) *got = 0;
  if (fd_ < 0 || buffer == nullptr || got == nullptr) return false;
  const std::int64_t totalDeadline =
      TotalDeadline(NowMs(), timeouts_.readTotalMultiplier, timeouts_.readTotalConstant, count);
  std::int64_t lastByteAt = 0;
  bool signalledReadable = false;
  while (received < count) {
    ssize_t n = ::read(fd_, buffer + received, count - received);
    if (n > 0) {
      received += static_cast<std::uint32_t>(n);
      *got = received;
      lastByteAt = NowMs();
      signalledReadable = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;  // EIO after a hang-up, among others
    // A raw tty answers "nothing yet" with 0 or EAGAIN. Nothing right after
    // poll() reported input means the far end has gone: end, never spin.
    if (signalledReadable) return false;
    std::int64_t deadline = totalDeadline;
    if (received > 0 && timeouts_.readInterval != 0) {
      std::int64_t intervalDeadline = lastByteAt + timeouts_.readInterval;
      if (intervalDeadline < deadline) deadline = intervalDeadline;
    }
    switch (WaitFor(POLLIN, deadline)) {
      case WaitResult::Ready:
        signalledReadable = true;
        break;
      case WaitResult::TimedOut:
        return true;  // a time-out ends the read with what it has, as on the system
      case WaitResult::Aborted:
      case WaitResult::Failed:
        return false;
    }
  }
  return true;
}

void PosixSerialPort::AbortPending() {
  if (wakeWrite_ < 0) return;
  const std::uint8_t byte = 1;
  // A full pipe already wakes every waiter, so a failed write loses nothing.
  [[maybe_unused]] ssize_t ignored = ::write(wakeWrite_, &byte, 1);
}

void PosixSerialPort::Close() {
  if (fd_ < 0) return;
  // The exclusive mode belongs to the tty, not to this descriptor: clear it so
  // that the next opener is not refused.
  ::ioctl(fd_, TIOCNXCL);
  ::flock(fd_, LOCK_UN);
  CloseQuietly(fd_);
  DrainWakePipe();
}

bool PosixSerialPort::IsOpen() const {
  return fd_ >= 0;
}

int PosixSerialPort::ModemReady() {
  int bits = 0;
  if (fd_ < 0 || ::ioctl(fd_, TIOCMGET, &bits) != 0) return -1;
  return (bits & (TIOCM_DSR | TIOCM_CTS)) != 0 ? 1 : 0;
}

bool PosixSerialPort::SetDtr(bool on) {
  int bits = TIOCM_DTR;
  return fd_ >= 0 && ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

PosixSerialPort::WaitResult PosixSerialPort::WaitFor(short events, std::int64_t deadlineMs) {
  for (;;) {
    int timeout = -1;
    if (deadlineMs != kNoDeadline) {
      std::int64_t left = deadlineMs - NowMs();
      if (left <= 0) return WaitResult::TimedOut;
      timeout = left > INT_MAX ? INT_MAX : static_cast<int>(left);
    }
    pollfd fds[2] = {{fd_, events, 0}, {wakeRead_, POLLIN, 0}};
    int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return WaitResult::Failed;
    }
    if (ready == 0) continue;  // the loop head decides whether time is up
    if (fds[1].revents != 0) return WaitResult::Aborted;
    // A hung-up line stays "ready" for ever: it counts as failed first.
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return WaitResult::Failed;
    if ((fds[0].revents & events) != 0) return WaitResult::Ready;
  }
}

void PosixSerialPort::DrainWakePipe() {
  std::uint8_t bytes[64];
  while (::read(wakeRead_, bytes, sizeof bytes) > 0) {
  }
}
