// A tty or pty through termios. It honours the read time-out contract of
// SerialDevice::Read, like the COM port of the Windows build.
#pragma once
#include <cstdint>

#include "link/serial_device.h"

// What an errno of open() or flock() tells of the device: ENOENT, ENXIO,
// ENODEV, ENOTDIR Missing; EBUSY (TIOCEXCL), EACCES, EPERM, EWOULDBLOCK
// (flock) Busy; any other OpenFailed.
DeviceOutcome OpenOutcomeOfErrno(int error);

class PosixSerialPort final : public SerialDevice {
 public:
  PosixSerialPort();
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  // Opens an existing tty for exclusive use: a second open of the same device,
  // from this process or another, is Busy while the first is open.
  DeviceOutcome Open(const char* name) override;
  // Raw 9600 baud 8N2; hardware flow control and the modem-line setting keep
  // the values the driver reported.
  DeviceOutcome ApplyLineSettings() override;
  DeviceOutcome ApplyTimeouts(const LinkTimeouts& timeouts) override;
  void FlushAndPurge() override;
  bool Write(const std::uint8_t* bytes, std::uint32_t count) override;
  bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override;
  // Wakes a blocked Read or Write; every later one returns at once until
  // ClearAbort, Open or Close.
  void AbortPending() override;
  void ClearAbort() override { DrainWakePipe(); }
  void Close() override;
  bool IsOpen() const override;
  // TIOCMBIS / TIOCMBIC on TIOCM_DTR; a pty refuses it.
  bool SetDtr(bool on) override;
  // TIOCMGET: DSR or CTS on; a pty reports neither.
  int ModemReady() override;
  std::uint32_t LastSystemError() const override { return lastError_; }

 private:
  enum class WaitResult { Ready, TimedOut, Aborted, Failed };
  // The termios steps of ApplyLineSettings; false when one fails.
  bool SetRawLine();
  WaitResult WaitFor(short events, std::int64_t deadlineMs);
  void DrainWakePipe();

  int fd_ = -1;
  std::uint32_t lastError_ = 0;  // errno of the last refused step
  int wakeRead_ = -1;            // self-pipe that AbortPending writes to
  int wakeWrite_ = -1;
  LinkTimeouts timeouts_;
};
