// The COM port of Windows (CreateFileW and the comm functions), opened for
// overlapped input and output. It honours the read time-out contract of
// SerialDevice::Read; AbortPending ends a pending read or write at once.
// An adopted handle opened without overlapping is read and written
// synchronously, and AbortPending cancels that thread's transfer instead.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "link/serial_device.h"

// What CreateFileW's error tells of a COM port: ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_INVALID_NAME Missing; ERROR_ACCESS_DENIED
// (another program has it open), ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION,
// ERROR_BUSY Busy;
// any other OpenFailed.
DeviceOutcome OpenOutcomeOfError(unsigned long error);

class Win32SerialPort final : public SerialDevice {
 public:
  Win32SerialPort() = default;
  ~Win32SerialPort() override;
  Win32SerialPort(const Win32SerialPort&) = delete;
  Win32SerialPort& operator=(const Win32SerialPort&) = delete;

  // "COM1" is opened as given; names of more than four characters without a
  // device prefix ("COM10") get "\\.\" in front, which the system needs there.
  DeviceOutcome Open(const char* name) override;
  // Takes over a port handle opened elsewhere (a modem call's data channel),
  // overlapped or not (the handle's mode tells); Close closes it. False when
  // a port is open already or the transfer events cannot be made.
  bool Adopt(void* handle);
  // True when the handle in use was opened without overlapping.
  bool IsSynchronous() const { return synchronous_; }
  DeviceOutcome ApplyLineSettings() override;
  DeviceOutcome ApplyTimeouts(const LinkTimeouts& timeouts) override;
  void FlushAndPurge() override;
  bool Write(const std::uint8_t* bytes, std::uint32_t count) override;
  bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override;
  void AbortPending() override;
  void ClearAbort() override;
  void Close() override;
  bool IsOpen() const override;
  // The carrier-detect line as the driver reports it.
  int CarrierDetect() override;
  // EscapeCommFunction CLRDTR / SETDTR.
  bool SetDtr(bool on) override;
  // GetCommModemStatus: DSR or CTS on.
  int ModemReady() override;
  std::uint32_t LastSystemError() const override { return lastError_; }

 private:
  // GetCommState, the four changes, SetCommState; false when one fails.
  bool SetLine();
  // One overlapped read or write of `count` bytes; waits for its end or for
  // the cancel event. False when it failed or was aborted.
  bool Transfer(bool write, std::uint8_t* bytes, std::uint32_t count, std::uint32_t* done);
  // The same on a synchronous handle: runs in the calling thread, which
  // AbortPending cancels while it is marked as transferring.
  bool SynchronousTransfer(bool write, std::uint8_t* bytes, std::uint32_t count,
                           std::uint32_t* done);
  // Marks the calling thread as in a synchronous call on the port (false when
  // an abort is pending already), and clears the mark.
  bool BeginSynchronousCall();
  void EndSynchronousCall();
  // The two events of the transfers, made once; the cancel event cleared.
  bool PrepareTransfers();
  // How long a transfer waits for its completion before ending it itself.
  unsigned long WaitLimitMs(bool write, std::uint32_t count) const;
  bool AbortIsSet() const;

  void* handle_ = nullptr;       // HANDLE; null when closed
  std::uint32_t lastError_ = 0;  // GetLastError of the last refused step
  bool synchronous_ = false;     // the handle was opened without overlapping
  void* ioEvent_ = nullptr;      // completion of the transfer in progress
  void* cancelEvent_ = nullptr;  // set by AbortPending, cleared by ClearAbort, Open, Adopt
  // The cancel event's state as AbortPending, ClearAbort, Open and Adopt left
  // it, tested before each transfer without asking the system.
  std::atomic<bool> cancelled_{false};
  LinkTimeouts timeouts_;  // as last applied

  // The thread in a synchronous call, for AbortPending to cancel.
  std::mutex callLock_;
  void* callThread_ = nullptr;      // HANDLE with cancel access; kept until destruction
  unsigned long callThreadId_ = 0;  // whose handle callThread_ is
  bool inSynchronousCall_ = false;
};
