// The COM port of Windows (CreateFileA and the comm functions), opened for
// overlapped input and output. It honours the read time-out contract of
// SerialDevice::Read; AbortPending ends a pending read or write at once.
#pragma once
#include <atomic>
#include <cstdint>

#include "link/serial_device.h"

class Win32SerialPort final : public SerialDevice {
 public:
  Win32SerialPort() = default;
  ~Win32SerialPort() override;
  Win32SerialPort(const Win32SerialPort&) = delete;
  Win32SerialPort& operator=(const Win32SerialPort&) = delete;

  // "COM1" is opened as given; names of more than four characters without a
  // device prefix ("COM10") get "\\.\" in front, which the system needs there.
  bool Open(const char* name) override;
  // Takes over a port handle opened elsewhere (a modem call's data channel);
  // Close closes it. False when a port is open already.
  bool Adopt(void* handle);
  bool ApplyLineSettings() override;
  bool ApplyTimeouts(const LinkTimeouts& timeouts) override;
  void FlushAndPurge() override;
  bool Write(const std::uint8_t* bytes, std::uint32_t count) override;
  bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override;
  void AbortPending() override;
  void Close() override;
  bool IsOpen() const override;
  // The carrier-detect line as the driver reports it.
  int CarrierDetect() override;

 private:
  // One overlapped read or write of `count` bytes; waits for its end or for
  // the cancel event. False when it failed or was aborted.
  bool Transfer(bool write, std::uint8_t* bytes, std::uint32_t count, std::uint32_t* done);
  // How long a transfer waits for its completion before ending it itself.
  unsigned long WaitLimitMs(bool write, std::uint32_t count) const;

  void* handle_ = nullptr;       // HANDLE; null when closed
  void* ioEvent_ = nullptr;      // completion of the transfer in progress
  void* cancelEvent_ = nullptr;  // set by AbortPending, cleared by Open
  // The cancel event's state as AbortPending and Open left it, tested before
  // each transfer without asking the system.
  std::atomic<bool> cancelled_{false};
  LinkTimeouts timeouts_;        // as last applied
};
