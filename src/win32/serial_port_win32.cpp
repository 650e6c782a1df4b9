// The Win32 serial port: a COM port opened for exclusive use, with the line
// settings and time-outs of the link. Reads and writes are overlapped: each
// waits for its own completion or for the cancel event, so that a release
// from the interface thread ends a pending read at once. A synchronous read
// of a COM port cannot be cancelled from another thread under Wine; it would
// run to its time-out (4.3 s for the measurements) and hold the port.
//
// A handle adopted from elsewhere (a modem call's data channel) may have been
// opened without overlapping; the file object's mode tells. Such a handle is
// read and written synchronously in the calling thread, and AbortPending ends
// that call with CancelSynchronousIo. An abort holds until ClearAbort (the
// aborted step is over), Open or Adopt, so that a transfer about to start
// when it came is refused too.
#include "win32/serial_port_win32.h"
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "win32/wide_text.h"

namespace {

HANDLE AsHandle(void* handle) {
  return static_cast<HANDLE>(handle);
}

HANDLE NewManualResetEvent() {
  return CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

// NtQueryInformationFile and what it needs of the file mode; declared here
// because the mode is all this file asks of the native interface.
struct NativeIoStatus {
  union {
    LONG status;
    void* pointer;
  };
  ULONG_PTR information;
};
using QueryInformationFile = LONG(WINAPI*)(HANDLE, NativeIoStatus*, void*, ULONG, int);
constexpr int kFileModeInformation = 16;
constexpr ULONG kSynchronousIoModes = 0x10 | 0x20;  // FILE_SYNCHRONOUS_IO_ALERT, _NONALERT

// True when `handle` was opened for synchronous I/O (without
// FILE_FLAG_OVERLAPPED). When the mode cannot be read it is taken as
// overlapped: an overlapped call on a synchronous handle still completes, it
// only cannot be ended early.
bool IsSynchronousHandle(HANDLE handle) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  FARPROC found = ntdll != nullptr ? GetProcAddress(ntdll, "NtQueryInformationFile") : nullptr;
  if (found == nullptr) return false;
  const auto query = reinterpret_cast<QueryInformationFile>(reinterpret_cast<void*>(found));
  NativeIoStatus status{};
  ULONG mode = 0;
  if (query(handle, &status, &mode, sizeof mode, kFileModeInformation) < 0) return false;
  return (mode & kSynchronousIoModes) != 0;
}

// How long AbortPending keeps trying to cancel a synchronous call that has
// not reached the driver yet. The caller holds the link's lock meanwhile.
constexpr ULONGLONG kCancelRetryMs = 50;

constexpr DWORD kPurgeEverything = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
constexpr std::size_t kPortNameCapacity = 80;  // the number field's text buffer

// "COM1".."COM9" open as they are; longer names such as "COM10" only through
// the device namespace, so those get "\\.\" unless they carry a prefix already.
void DevicePath(const char* name, char* path, std::size_t capacity) {
  const std::size_t length = strnlen(name, kPortNameCapacity - 1);
  const bool prefixed = length > 0 && name[0] == '\\';
  std::snprintf(path, capacity, "%s%.*s", (length > 4 && !prefixed) ? "\\\\.\\" : "",
                static_cast<int>(length), name);
}

}  // namespace

Win32SerialPort::~Win32SerialPort() {
  Close();
  for (void* event : {ioEvent_, cancelEvent_, callThread_}) {
    if (event != nullptr) CloseHandle(AsHandle(event));
  }
}

bool Win32SerialPort::PrepareTransfers() {
  if (ioEvent_ == nullptr) ioEvent_ = NewManualResetEvent();
  if (cancelEvent_ == nullptr) cancelEvent_ = NewManualResetEvent();
  if (ioEvent_ == nullptr || cancelEvent_ == nullptr) return false;
  ResetEvent(AsHandle(cancelEvent_));
  cancelled_.store(false);
  return true;
}

DeviceOutcome OpenOutcomeOfError(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return DeviceOutcome::Missing;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:  // Wine, for a tty another program holds exclusively
    case ERROR_BUSY:
      return DeviceOutcome::Busy;
    default:
      return DeviceOutcome::OpenFailed;
  }
}

DeviceOutcome Win32SerialPort::Open(const char* name) {
  if (handle_ != nullptr) return DeviceOutcome::Busy;
  if (name == nullptr) return DeviceOutcome::Missing;
  if (!PrepareTransfers()) return DeviceOutcome::OpenFailed;
  char path[kPortNameCapacity + 4];
  DevicePath(name, path, sizeof path);
  // Read and write access, no sharing, an existing device only; overlapped
  // so that a pending read can be ended from another thread.
  HANDLE handle = CreateFileW(WideFromCp1251(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    lastError_ = GetLastError();
    return OpenOutcomeOfError(lastError_);
  }
  lastError_ = 0;
  synchronous_ = false;
  handle_ = handle;
  return DeviceOutcome::Ok;
}

bool Win32SerialPort::Adopt(void* handle) {
  if (handle_ != nullptr || handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  if (!PrepareTransfers()) return false;
  synchronous_ = IsSynchronousHandle(AsHandle(handle));
  handle_ = handle;
  return true;
}

DeviceOutcome Win32SerialPort::ApplyLineSettings() {
  if (SetLine()) return DeviceOutcome::Ok;
  lastError_ = GetLastError();
  return DeviceOutcome::SettingsRefused;
}

bool Win32SerialPort::SetLine() {
  if (handle_ == nullptr) return false;
  DCB settings;
  std::memset(&settings, 0, sizeof settings);
  settings.DCBlength = sizeof settings;
  if (!GetCommState(AsHandle(handle_), &settings)) return false;
  // Only these four change; flow control, handshake lines, special characters
  // and buffer thresholds keep what the driver reported.
  settings.BaudRate = CBR_9600;
  settings.ByteSize = 8;
  settings.Parity = NOPARITY;
  settings.StopBits = TWOSTOPBITS;
  return SetCommState(AsHandle(handle_), &settings) != FALSE;
}

DeviceOutcome Win32SerialPort::ApplyTimeouts(const LinkTimeouts& timeouts) {
  if (handle_ == nullptr) return DeviceOutcome::TimeoutsRefused;
  COMMTIMEOUTS record;
  record.ReadIntervalTimeout = timeouts.readInterval;
  record.ReadTotalTimeoutMultiplier = timeouts.readTotalMultiplier;
  record.ReadTotalTimeoutConstant = timeouts.readTotalConstant;
  record.WriteTotalTimeoutMultiplier = timeouts.writeTotalMultiplier;
  record.WriteTotalTimeoutConstant = timeouts.writeTotalConstant;
  timeouts_ = timeouts;
  if (SetCommTimeouts(AsHandle(handle_), &record) != FALSE) return DeviceOutcome::Ok;
  lastError_ = GetLastError();
  return DeviceOutcome::TimeoutsRefused;
}

void Win32SerialPort::FlushAndPurge() {
  if (handle_ == nullptr) return;
  // Flushing waits for the output to leave; on a synchronous handle an abort
  // cancels that wait like a transfer.
  if (!synchronous_) {
    FlushFileBuffers(AsHandle(handle_));
  } else if (BeginSynchronousCall()) {
    FlushFileBuffers(AsHandle(handle_));
    EndSynchronousCall();
  }
  PurgeComm(AsHandle(handle_), kPurgeEverything);
}

bool Win32SerialPort::BeginSynchronousCall() {
  std::lock_guard<std::mutex> guard(callLock_);
  if (AbortIsSet()) return false;
  const DWORD self = GetCurrentThreadId();
  if (callThread_ == nullptr || callThreadId_ != self) {
    if (callThread_ != nullptr) CloseHandle(AsHandle(callThread_));
    callThread_ = OpenThread(THREAD_TERMINATE, FALSE, self);
    callThreadId_ = self;
  }
  inSynchronousCall_ = true;
  return true;
}

void Win32SerialPort::EndSynchronousCall() {
  std::lock_guard<std::mutex> guard(callLock_);
  inSynchronousCall_ = false;
}

bool Win32SerialPort::SynchronousTransfer(bool write, std::uint8_t* bytes, std::uint32_t count,
                                          std::uint32_t* done) {
  *done = 0;
  if (!BeginSynchronousCall()) return false;
  DWORD moved = 0;
  const BOOL ok = write ? WriteFile(AsHandle(handle_), bytes, count, &moved, nullptr)
                        : ReadFile(AsHandle(handle_), bytes, count, &moved, nullptr);
  EndSynchronousCall();
  *done = moved > count ? count : moved;
  // A call cancelled by an abort fails (ERROR_OPERATION_ABORTED); one the
  // abort came too late for still counts as aborted.
  return ok != FALSE && !AbortIsSet();
}

bool Win32SerialPort::Transfer(bool write, std::uint8_t* bytes, std::uint32_t count,
                               std::uint32_t* done) {
  if (synchronous_) return SynchronousTransfer(write, bytes, count, done);
  *done = 0;
  HANDLE port = AsHandle(handle_);
  OVERLAPPED transfer;
  std::memset(&transfer, 0, sizeof transfer);
  // ReadFile and WriteFile clear the event themselves as they begin.
  transfer.hEvent = AsHandle(ioEvent_);
  const BOOL started = write ? WriteFile(port, bytes, count, nullptr, &transfer)
                             : ReadFile(port, bytes, count, nullptr, &transfer);
  if (!started && GetLastError() != ERROR_IO_PENDING) return false;
  if (!started) {
    HANDLE waitFor[2] = {transfer.hEvent, AsHandle(cancelEvent_)};
    const DWORD woken = WaitForMultipleObjects(2, waitFor, FALSE, WaitLimitMs(write, count));
    if (woken == WAIT_TIMEOUT) {
      // The time-outs are over and the driver has not ended the transfer
      // (Wine leaves a read that should return at once pending): end it
      // here with what it has moved.
      CancelIoEx(port, &transfer);
      DWORD moved = 0;
      GetOverlappedResult(port, &transfer, &moved, TRUE);
      *done = moved > count ? count : moved;
      return true;
    }
    if (woken != WAIT_OBJECT_0) {
      // Aborted (or the wait failed): cancel, then wait for the cancelled
      // transfer to finish with the buffer before giving it back.
      CancelIoEx(port, &transfer);
      DWORD ignored = 0;
      GetOverlappedResult(port, &transfer, &ignored, TRUE);
      return false;
    }
  }
  DWORD transferred = 0;
  const BOOL ok = GetOverlappedResult(port, &transfer, &transferred, FALSE);
  *done = transferred > count ? count : transferred;
  return ok != FALSE;
}

unsigned long Win32SerialPort::WaitLimitMs(bool write, std::uint32_t count) const {
  // A read that returns at once with what has arrived.
  const bool immediate = !write && timeouts_.readInterval == MAXDWORD &&
                         timeouts_.readTotalMultiplier == 0 && timeouts_.readTotalConstant == 0;
  if (immediate) return 0;
  // Otherwise the driver ends the transfer at its total time-out; the margin
  // only bounds one that does not.
  constexpr std::uint64_t kMarginMs = 1000;
  const std::uint64_t multiplier =
      write ? timeouts_.writeTotalMultiplier : timeouts_.readTotalMultiplier;
  const std::uint64_t constant = write ? timeouts_.writeTotalConstant : timeouts_.readTotalConstant;
  const std::uint64_t total = multiplier * count + constant;
  if (total == 0) return INFINITE;  // no total time-out: waits for the bytes
  const std::uint64_t limit = total + kMarginMs;
  return limit >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(limit);
}

bool Win32SerialPort::AbortIsSet() const {
  return cancelled_.load();
}

bool Win32SerialPort::Write(const std::uint8_t* bytes, std::uint32_t count) {
  if (handle_ == nullptr || bytes == nullptr) return false;
  if (AbortIsSet()) return false;
  // WriteFile does not change the bytes; the cast only shares Transfer.
  std::uint32_t written = 0;
  return Transfer(true, const_cast<std::uint8_t*>(bytes), count, &written) && written == count;
}

bool Win32SerialPort::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) {
  if (got != nullptr) *got = 0;
  if (handle_ == nullptr || buffer == nullptr || got == nullptr) return false;
  if (AbortIsSet()) return false;
  return Transfer(false, buffer, count, got);
}

void Win32SerialPort::AbortPending() {
  // Ends the read or write in progress, and every later one until
  // ClearAbort or the next Open. The port handle stays with the thread that
  // uses it, which closes it afterwards.
  if (cancelEvent_ == nullptr) return;
  cancelled_.store(true);
  SetEvent(AsHandle(cancelEvent_));
  // A synchronous call is cancelled in its thread. One marked but not yet in
  // the driver is not found: try again until it is, or until it has ended.
  const ULONGLONG giveUpAt = GetTickCount64() + kCancelRetryMs;
  do {
    {
      std::lock_guard<std::mutex> guard(callLock_);
      if (!inSynchronousCall_ || callThread_ == nullptr) return;
      if (CancelSynchronousIo(AsHandle(callThread_)) || GetLastError() != ERROR_NOT_FOUND) return;
    }
    Sleep(1);
  } while (GetTickCount64() < giveUpAt);
}

void Win32SerialPort::ClearAbort() {
  if (cancelEvent_ != nullptr) ResetEvent(AsHandle(cancelEvent_));
  cancelled_.store(false);
}

void Win32SerialPort::Close() {
  if (handle_ == nullptr) return;
  CloseHandle(AsHandle(handle_));
  handle_ = nullptr;
}

bool Win32SerialPort::IsOpen() const {
  return handle_ != nullptr;
}

int Win32SerialPort::CarrierDetect() {
  void* handle = handle_;
  DWORD status = 0;
  if (handle == nullptr || !GetCommModemStatus(AsHandle(handle), &status)) return -1;
  return (status & MS_RLSD_ON) != 0 ? 1 : 0;
}

int Win32SerialPort::ModemReady() {
  void* handle = handle_;
  DWORD status = 0;
  if (handle == nullptr || !GetCommModemStatus(AsHandle(handle), &status)) return -1;
  return (status & (MS_DSR_ON | MS_CTS_ON)) != 0 ? 1 : 0;
}

bool Win32SerialPort::SetDtr(bool on) {
  void* handle = handle_;
  return handle != nullptr && EscapeCommFunction(AsHandle(handle), on ? SETDTR : CLRDTR) != 0;
}
