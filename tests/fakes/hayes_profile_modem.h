// A Hayes modem on the far side of a serial port, on a virtual clock, as the
// field has them: a stored profile (echo, verbose or numeric results, quiet,
// X level, &C and &D) that ATZ brings back, the commands that change it, a
// dial answered by a chosen result, the guarded "+++" escape, DTR and DCD.
// Every result goes out in the form the profile asks for, in chunks of
// `chunkSize` bytes (one read each) when that is not 0.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "link/serial_device.h"

struct HayesProfile {
  bool echo = true;
  bool verbose = true;
  bool quiet = false;
  int x = 4;
  int c = 1;  // &C1: DCD follows the carrier; &C0: always on
  int d = 2;  // &D2: DTR off ends the call; &D0: DTR ignored
};

class HayesProfileModem final : public SerialDevice {
 public:
  explicit HayesProfileModem(const std::atomic<std::uint32_t>& now) : now_(now) {}

  DeviceOutcome Open(const char* name) override;
  DeviceOutcome ApplyLineSettings() override {
    return open_ ? DeviceOutcome::Ok : DeviceOutcome::SettingsRefused;
  }
  DeviceOutcome ApplyTimeouts(const LinkTimeouts&) override {
    return open_ ? DeviceOutcome::Ok : DeviceOutcome::TimeoutsRefused;
  }
  void FlushAndPurge() override;
  bool Write(const std::uint8_t* bytes, std::uint32_t count) override;
  bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override;
  void AbortPending() override {}
  void Close() override;
  bool IsOpen() const override { return open_; }
  int CarrierDetect() override;
  int ModemReady() override { return readyLines; }
  std::uint32_t LastSystemError() const override { return openFails ? systemError : 0; }
  bool SetDtr(bool on) override;

  // The far end hangs up: NO CARRIER (in the profile's form) and DCD off.
  void FarEndHangsUp();
  // Bytes from the far end while online (a reply to the link).
  void FarEndSends(const std::string& bytes);
  // Everything written, one entry per write; commands without their CR.
  std::vector<std::string> TakeWritten();
  bool Online() const { return online_; }
  bool InCall() const { return call_; }

  HayesProfile stored;                      // what ATZ restores; the profile at open
  std::string dialResult = "CONNECT 9600";  // verbose text of the dial's result
  std::string refuse;                       // a command containing this answers ERROR
  int ignoreCommands = 0;                   // this many commands go unanswered (a modem waking up)
  bool present = true;                      // false: nothing ever answers
  bool openFails = false;
  bool reportsDcd = true;         // false: CarrierDetect gives -1
  int readyLines = -1;            // ModemReady: -1 not reported, 0 DSR and CTS off, 1 on
  std::uint32_t systemError = 5;  // LastSystemError after a refused open
  std::string setUpResult;        // answers the set-up's profile command with this instead of OK
  bool dtrWorks = true;           // false: SetDtr fails (a pty)
  std::size_t chunkSize = 0;
  std::uint32_t s12Ms = 1000;       // the escape's guard time
  std::vector<std::string> dtrLog;  // "off 1234", "on 2234"
  int opens = 0;

 private:
  void CommandLine(const std::string& line);
  void Result(const std::string& verbose);
  void Push(const std::string& bytes);
  void CheckEscape();

  const std::atomic<std::uint32_t>& now_;
  std::mutex mutex_;
  bool open_ = false;
  HayesProfile profile_;
  bool online_ = false;
  bool call_ = false;
  std::string command_;
  std::deque<std::string> input_;
  std::vector<std::string> written_;
  std::uint32_t lastData_ = 0;
  bool escapePending_ = false;
  std::uint32_t escapeAt_ = 0;
};
