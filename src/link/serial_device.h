// The serial link seam: one serial device (a COM port, a tty or pty, a modem's
// data channel). Win32: serial_port_win32.cpp; POSIX: serial_port_posix.cpp.
#pragma once
#include <cstdint>

#include "link/device_outcome.h"

// Link time-outs in milliseconds, in the order of the system's record.
struct LinkTimeouts {
  std::uint32_t readInterval = 200;
  std::uint32_t readTotalMultiplier = 100;
  std::uint32_t readTotalConstant = 200;
  std::uint32_t writeTotalMultiplier = 500;
  std::uint32_t writeTotalConstant = 500;
};

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // Opens an existing device for exclusive use: Ok, Missing, Busy (held by
  // another opener, or access denied) or OpenFailed.
  virtual DeviceOutcome Open(const char* name) = 0;
  // Reads the current settings and changes only 9600 baud, 8 data bits,
  // no parity, two stop bits: Ok, or SettingsRefused when reading or
  // writing them fails (or the device is not open).
  virtual DeviceOutcome ApplyLineSettings() = 0;
  // SetLinkTimeouts: Ok, or TimeoutsRefused when the system refuses them.
  virtual DeviceOutcome ApplyTimeouts(const LinkTimeouts& timeouts) = 0;
  // Flushes and discards everything pending or buffered in both directions.
  virtual void FlushAndPurge() = 0;
  // One synchronous write of the whole frame; false when not all of it was
  // written (the poll thread still reads, as a lost frame would give).
  virtual bool Write(const std::uint8_t* bytes, std::uint32_t count) = 0;
  // One synchronous read asking for `count` bytes under the time-outs:
  // ends with the count, after `readInterval` of silence between two bytes,
  // or after readTotalMultiplier * count + readTotalConstant in all.
  // False on a read failure; *got is the number of bytes read.
  virtual bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) = 0;
  // May be called from another thread: ends a blocked read or write soon,
  // and refuses every later one until ClearAbort, Open or Close.
  virtual void AbortPending() = 0;
  // The step that AbortPending ended is over: the device serves its next
  // user again (a modem's hang-up after its data channel was released).
  virtual void ClearAbort() {}
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The carrier-detect line (DCD): 1 on, 0 off, -1 when the port does not
  // report it. Any thread.
  virtual int CarrierDetect() { return -1; }
  // Raises or drops the DTR line; false when the port cannot change it.
  virtual bool SetDtr(bool /*on*/) { return false; }
  // The modem's ready lines, DSR and CTS: 1 when either is on, 0 when the
  // port reports both off, -1 when it reports neither.
  virtual int ModemReady() { return -1; }
  // The system's error number of the last step that failed (GetLastError,
  // errno); 0 when none is known.
  virtual std::uint32_t LastSystemError() const { return 0; }
};
