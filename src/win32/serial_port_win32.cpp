// The Win32 serial port: a COM port opened for exclusive synchronous use,
// with the line settings and time-outs of the link.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "win32/serial_port_win32.h"

namespace {

HANDLE AsHandle(void* handle) {
  return static_cast<HANDLE>(handle);
}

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
}

bool Win32SerialPort::Open(const char* name) {
  if (handle_ != nullptr || name == nullptr) return false;
  char path[kPortNameCapacity + 4];
  DevicePath(name, path, sizeof path);
  HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  handle_ = handle;
  return true;
}

bool Win32SerialPort::Adopt(void* handle) {
  if (handle_ != nullptr || handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  handle_ = handle;
  return true;
}

bool Win32SerialPort::ApplyLineSettings() {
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

bool Win32SerialPort::ApplyTimeouts(const LinkTimeouts& timeouts) {
  if (handle_ == nullptr) return false;
  COMMTIMEOUTS record;
  record.ReadIntervalTimeout = timeouts.readInterval;
  record.ReadTotalTimeoutMultiplier = timeouts.readTotalMultiplier;
  record.ReadTotalTimeoutConstant = timeouts.readTotalConstant;
  record.WriteTotalTimeoutMultiplier = timeouts.writeTotalMultiplier;
  record.WriteTotalTimeoutConstant = timeouts.writeTotalConstant;
  return SetCommTimeouts(AsHandle(handle_), &record) != FALSE;
}

void Win32SerialPort::FlushAndPurge() {
  if (handle_ == nullptr) return;
  FlushFileBuffers(AsHandle(handle_));
  PurgeComm(AsHandle(handle_), kPurgeEverything);
}

bool Win32SerialPort::Write(const std::uint8_t* bytes, std::uint32_t count) {
  if (handle_ == nullptr || bytes == nullptr) return false;
  DWORD written = 0;
  return WriteFile(AsHandle(handle_), bytes, count, &written, nullptr) && written == count;
}

bool Win32SerialPort::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) {
  if (got != nullptr) *got = 0;
  if (handle_ == nullptr || buffer == nullptr || got == nullptr) return false;
  DWORD received = 0;
  const BOOL ok = ReadFile(AsHandle(handle_), buffer, count, &received, nullptr);
  *got = received > count ? count : received;
  return ok != FALSE;
}

void Win32SerialPort::AbortPending() {
  if (handle_ == nullptr) return;
  // The abort flags complete a pending read or write of the driver; CancelIoEx
  // also ends one the driver has not yet taken up.
  PurgeComm(AsHandle(handle_), PURGE_TXABORT | PURGE_RXABORT);
  CancelIoEx(AsHandle(handle_), nullptr);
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
