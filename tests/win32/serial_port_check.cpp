// serialcheck.exe: the Win32 serial port against named pipes that stand in
// for a COM port, under Wine or Windows. Each kind of handle the port can
// hold is tried: one it opened itself, an adopted overlapped one and an
// adopted synchronous one (a modem call's data channel may come either way).
// For each: a reply that arrives after the read started, a release during a
// read, and a write (a modem's hang-up) after that release. Then the open's
// refusals: a device that does not exist, and one another opener holds.
// Prints a line per check and the times it measured; exits 1 when a check
// fails.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "hayes/hayes_channel.h"
#include "win32/clock_win32.h"
#include "win32/serial_port_win32.h"

namespace {

constexpr DWORD kPipeBuffer = 4096;
constexpr std::uint32_t kReplyDelayMs = 100;
constexpr std::uint32_t kAbortDelayMs = 100;
constexpr DWORD kSanityLimitMs = 10000;  // a hang, not a timing
constexpr DWORD kWholeRunLimitMs = 60000;

int failures = 0;

void Check(bool ok, const char* kind, const char* what) {
  std::printf("%s %s: %s\n", ok ? "ok    " : "FAILED", kind, what);
  if (!ok) ++failures;
}

// The far end of the pipe: what the test writes as the modem or controller,
// and reads of what the port sent.
class FarEnd {
 public:
  explicit FarEnd(HANDLE pipe) : pipe_(pipe), event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~FarEnd() {
    CloseHandle(event_);
    CloseHandle(pipe_);
  }
  bool Write(const char* text) {
    OVERLAPPED o{};
    o.hEvent = event_;
    DWORD done = 0;
    const auto length = static_cast<DWORD>(std::strlen(text));
    if (!WriteFile(pipe_, text, length, nullptr, &o) && GetLastError() != ERROR_IO_PENDING)
      return false;
    return GetOverlappedResult(pipe_, &o, &done, TRUE) && done == length;
  }
  // Reads what has arrived within a second, as text.
  bool Read(char* text, DWORD capacity) {
    OVERLAPPED o{};
    o.hEvent = event_;
    DWORD done = 0;
    if (!ReadFile(pipe_, text, capacity - 1, nullptr, &o)) {
      if (GetLastError() != ERROR_IO_PENDING) return false;
      if (WaitForSingleObject(event_, 1000) != WAIT_OBJECT_0) {
        CancelIoEx(pipe_, &o);
        GetOverlappedResult(pipe_, &o, &done, TRUE);
        return false;
      }
    }
    if (!GetOverlappedResult(pipe_, &o, &done, TRUE)) return false;
    text[done] = '\0';
    return true;
  }

 private:
  HANDLE pipe_;
  HANDLE event_;
};

enum class Kind { Opened, AdoptedOverlapped, AdoptedSynchronous };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Opened:
      return "opened";
    case Kind::AdoptedOverlapped:
      return "adopted overlapped";
    case Kind::AdoptedSynchronous:
      return "adopted synchronous";
  }
  return "?";
}

// A pipe pair: the server end stays with the test, the client end goes to
// the port, opened by it or handed over with the mode of `kind`.
bool Connect(Kind kind, int serial, Win32SerialPort& port, HANDLE* farEnd) {
  char name[64];
  std::snprintf(name, sizeof name, "\\\\.\\pipe\\orb-serialcheck-%lu-%d", GetCurrentProcessId(),
                serial);
  *farEnd = CreateNamedPipeA(name, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1,
                             kPipeBuffer, kPipeBuffer, 0, nullptr);
  if (*farEnd == INVALID_HANDLE_VALUE) return false;
  if (kind == Kind::Opened) return port.Open(name) == DeviceOutcome::Ok;
  const DWORD flags = kind == Kind::AdoptedOverlapped ? FILE_FLAG_OVERLAPPED : 0;
  HANDLE client =
      CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
  if (client == INVALID_HANDLE_VALUE) return false;
  if (port.Adopt(client)) return true;
  CloseHandle(client);
  return false;
}

DWORD Since(DWORD start) {
  return GetTickCount() - start;
}

void CheckKind(Kind kind, int serial) {
  const char* name = KindName(kind);
  Win32SerialPort port;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  const bool connected = Connect(kind, serial, port, &pipe);
  Check(connected, name, "the port takes the handle");
  if (!connected) {
    if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
    return;
  }
  FarEnd peer(pipe);
  Check(port.IsSynchronous() == (kind == Kind::AdoptedSynchronous), name,
        "the handle's mode is told");
  // A pipe has no comm time-outs to set; the port keeps them all the same.
  port.ApplyTimeouts(LinkTimeouts{});

  // The reply arrives while the read waits.
  std::uint8_t reply[16];
  std::uint32_t got = 0;
  std::thread replier([&] {
    Sleep(kReplyDelayMs);
    peer.Write("1234567");
  });
  DWORD start = GetTickCount();
  const bool lateOk = port.Read(reply, 7, &got);
  const DWORD lateMs = Since(start);
  replier.join();
  std::printf("        %s: late reply read in %lu ms, ok=%d got=%u\n", name, lateMs, lateOk, got);
  Check(lateOk && got == 7 && std::memcmp(reply, "1234567", 7) == 0, name, "a late reply is read");

  // A release during a read ends it at once and is not taken for a reply.
  // Through the modem layer's data channel, whose close gives the port back.
  Win32Clock clock;
  const HayesTimes times;
  HayesDataChannel channel(port, clock, times, StandardHayesDialect());
  channel.Hand();
  std::thread releaser([&] {
    Sleep(kAbortDelayMs);
    channel.AbortPending();
  });
  start = GetTickCount();
  const bool abortedOk = channel.Read(reply, 7, &got);
  const DWORD abortMs = Since(start);
  releaser.join();
  std::printf("        %s: read released after %lu ms, ok=%d got=%u\n", name, abortMs, abortedOk,
              got);
  Check(!abortedOk && got == 0 && abortMs < kSanityLimitMs, name, "a release ends the read");
  Check(!port.Write(reinterpret_cast<const std::uint8_t*>("x"), 1), name,
        "the released step's next write is refused");

  // The channel closes; the modem layer hangs up on the same port.
  channel.Close();
  const char kHangUp[] = "+++";
  const bool wrote = port.Write(reinterpret_cast<const std::uint8_t*>(kHangUp), 3);
  char heard[32] = {};
  const bool heardOk = peer.Read(heard, sizeof heard);
  Check(wrote && heardOk && std::strcmp(heard, kHangUp) == 0, name,
        "a hang-up after the release is written");
  std::thread answer([&] {
    Sleep(kReplyDelayMs);
    peer.Write("\r\nOK\r\n");
  });
  const bool answered = port.Read(reply, 6, &got);
  answer.join();
  Check(answered && got == 6, name, "and its answer read");
  port.Close();
}

// The open's outcome from the system's refusal. Wine ignores the sharing
// mode of a COM port, so a file held without sharing stands in for one.
void CheckRefusals() {
  char missing[64];
  std::snprintf(missing, sizeof missing, "\\\\.\\pipe\\orb-serialcheck-none-%lu",
                GetCurrentProcessId());
  Win32SerialPort port;
  DeviceOutcome outcome = port.Open(missing);
  std::printf("        refusals: a missing device gives %s\n", DeviceOutcomeName(outcome));
  Check(outcome == DeviceOutcome::Missing, "refusals", "a missing device is missing");

  char folder[MAX_PATH] = {};
  char held[MAX_PATH] = {};
  const bool made =
      GetTempPathA(sizeof folder, folder) != 0 && GetTempFileNameA(folder, "orb", 0, held) != 0;
  HANDLE holder = made ? CreateFileA(held, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr)
                       : INVALID_HANDLE_VALUE;
  Check(holder != INVALID_HANDLE_VALUE, "refusals", "a file is held without sharing");
  if (holder == INVALID_HANDLE_VALUE) return;
  outcome = port.Open(held);
  std::printf("        refusals: a held device gives %s\n", DeviceOutcomeName(outcome));
  Check(outcome == DeviceOutcome::Busy, "refusals", "a device held by another opener is busy");
  port.Close();
  CloseHandle(holder);
}

// A transfer that never ends fails the run instead of holding it.
DWORD WINAPI Watchdog(void*) {
  Sleep(kWholeRunLimitMs);
  std::printf("FAILED: the checks did not end within %lu ms\n", kWholeRunLimitMs);
  ExitProcess(1);
}

}  // namespace

int main() {
  setvbuf(stdout, nullptr, _IONBF, 0);
  CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
  int serial = 0;
  for (Kind kind : {Kind::Opened, Kind::AdoptedOverlapped, Kind::AdoptedSynchronous}) {
    CheckKind(kind, serial++);
  }
  CheckRefusals();
  std::printf("serialcheck: %d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
