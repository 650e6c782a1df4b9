// The far end of a real link for the link tests and the benchmark: socat
// joins two pseudo-terminals, regsim serves one of them, the terminal side
// opens the other. Commands go to regsim over its control socket; its frame
// log tells what went over the wire and when. Host only.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct FrameLogLine {
  double ms = 0;     // since regsim started
  std::string kind;  // "in", "out", "bad", "ignored", ...
  std::vector<std::uint8_t> bytes;
};

class RegsimPeer {
 public:
  RegsimPeer() = default;
  ~RegsimPeer();
  RegsimPeer(const RegsimPeer&) = delete;
  RegsimPeer& operator=(const RegsimPeer&) = delete;

  static bool SocatAvailable();
  // The simulator binary: $ORB_REGSIM, else `fallback`.
  static std::string RegsimPath(const std::string& fallback);

  // Starts socat and regsim with `regsimOptions` (the device, log and control
  // socket are added). False with a reason when something does not come up.
  bool Start(const std::string& regsimPath, const std::vector<std::string>& regsimOptions,
             std::string* error);
  // The pty for the terminal's port.
  const std::string& TerminalSide() const { return terminalSide_; }
  // The pty regsim serves; a test that plays the peer itself opens it after
  // KillRegsim.
  const std::string& SimulatorSide() const { return simulatorSide_; }
  // One command line; the answer line, or "" when none came.
  std::string Command(const std::string& line);
  std::vector<FrameLogLine> FrameLog() const;
  // Lines of these kinds only, in order.
  std::vector<FrameLogLine> FrameLog(const std::vector<std::string>& kinds) const;

  void KillSocat() { Kill(socat_); }
  void KillRegsim() { Kill(regsim_); }

 private:
  static void Kill(pid_t& pid);
  bool WaitForPath(const std::string& path, int timeoutMs) const;
  bool ConnectControl(int timeoutMs);

  std::string dir_;
  std::string terminalSide_;
  std::string simulatorSide_;
  std::string logPath_;
  std::string controlPath_;
  pid_t socat_ = -1;
  pid_t regsim_ = -1;
  int control_ = -1;
};
