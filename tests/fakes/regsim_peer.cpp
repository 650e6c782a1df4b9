/*
 * Brings up two child processes in a fresh temporary directory, polling for the paths they create
 * to learn when each is ready. Start keeps a fixed order, since each step needs what the one
 * before made: the directory, socat's two ptys, regsim on the second of them, the control
 * connection. When a step fails, whatever is already up stays until the destructor, which ends the
 * processes before it removes their files. Command and FrameLog rely on the socket and the log
 * path that Start sets.
 */
#include "fakes/regsim_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "fakes/child_process.h"

namespace {

bool Exists(const std::string& path) {
  // stat follows links, so a link whose target is missing does not count as there.
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

RegsimPeer::~RegsimPeer() {
  if (control_ >= 0) ::close(control_);
  Kill(regsim_);
  Kill(socat_);
  if (!dir_.empty() && std::getenv("ORB_KEEP_LINK_DIRS") == nullptr) {
    // rmdir takes only an empty directory, so every file made in it has to be listed here.
    for (const std::string& file : {terminalSide_, simulatorSide_, logPath_, controlPath_,
                                    dir_ + "/socat.out", dir_ + "/regsim.out"}) {
      ::unlink(file.c_str());
    }
    ::rmdir(dir_.c_str());
  }
}

bool RegsimPeer::SocatAvailable() {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
    if (::access((std::string(dir) + "socat").c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string RegsimPeer::RegsimPath(const std::string& fallback) {
  const char* fromEnvironment = std::getenv("ORB_REGSIM");
  return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : fallback;
}

bool RegsimPeer::Start(const std::string& regsimPath, const std::vector<std::string>& regsimOptions,
                       std::string* error) {
  char pattern[] = "/tmp/orb-link-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return *error = "mkdtemp failed", false;
  dir_ = pattern;
  terminalSide_ = dir_ + "/terminal";
  simulatorSide_ = dir_ + "/regulator";
  logPath_ = dir_ + "/frames.log";
  controlPath_ = dir_ + "/control.sock";

  socat_ = SpawnWithOutput(
      {"socat", "pty,raw,echo=0,link=" + terminalSide_, "pty,raw,echo=0,link=" + simulatorSide_},
      dir_ + "/socat.out");
  if (socat_ < 0 || !WaitForPath(terminalSide_, 5000) || !WaitForPath(simulatorSide_, 5000)) {
    return *error = "socat did not make its ptys", false;
  }
  std::vector<std::string> argv = {regsimPath};
  argv.insert(argv.end(), regsimOptions.begin(), regsimOptions.end());
  argv.insert(argv.end(),
              {"--no-stdin", "--log", logPath_, "--control", controlPath_, simulatorSide_});
  regsim_ = SpawnWithOutput(argv, dir_ + "/regsim.out");
  // The socket's path can appear before regsim listens on it, so the connect is retried as well.
  if (regsim_ < 0 || !WaitForPath(controlPath_, 5000) || !ConnectControl(5000)) {
    return *error = "regsim did not start (" + regsimPath + ")", false;
  }
  return true;
}

std::string RegsimPeer::Command(const std::string& line) {
  if (control_ < 0) return "";
  const std::string text = line + "\n";
  // With MSG_NOSIGNAL a write to a dead regsim is a failed send; otherwise SIGPIPE would end the
  // test process.
  if (::send(control_, text.data(), text.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(text.size())) {
    return "";
  }
  std::string answer;
  pollfd fd{control_, POLLIN, 0};
  // The 5000 ms run anew for each byte; a timeout or a closed socket ends the loop with what has
  // come so far.
  while (::poll(&fd, 1, 5000) > 0) {
    char c = 0;
    if (::recv(control_, &c, 1, 0) != 1 || c == '\n') break;
    answer.push_back(c);
  }
  return answer;
}

std::vector<FrameLogLine> RegsimPeer::FrameLog() const {
  std::vector<FrameLogLine> lines;
  std::ifstream file(logPath_);
  std::string text;
  while (std::getline(file, text)) {
    // "12.5 in 01 0A (note)" gives ms 12.5, kind "in" and the bytes 1 and 10.
    std::istringstream words(text);
    FrameLogLine line;
    if (!(words >> line.ms >> line.kind)) continue;
    std::string word;
    while (words >> word) {
      if (word[0] == '(' || word.size() != 2) break;  // a note follows the bytes
      char* end = nullptr;
      const unsigned long value = std::strtoul(word.c_str(), &end, 16);
      if (*end != '\0') break;
      line.bytes.push_back(static_cast<std::uint8_t>(value));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<FrameLogLine> RegsimPeer::FrameLog(const std::vector<std::string>& kinds) const {
  std::vector<FrameLogLine> selected;
  for (FrameLogLine& line : FrameLog()) {
    for (const std::string& kind : kinds) {
      if (line.kind == kind) {
        selected.push_back(std::move(line));
        // A kind listed twice must not select the line again, as it has been moved from.
        break;
      }
    }
  }
  return selected;
}

void RegsimPeer::Kill(pid_t& pid) {
  // kill takes 0 as the caller's own process group and -1 as every process it may signal, so an
  // unset pid must stop here.
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

bool RegsimPeer::WaitForPath(const std::string& path, int timeoutMs) const {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (Exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool RegsimPeer::ConnectControl(int timeoutMs) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path needs room for the closing zero too.
  if (controlPath_.size() >= sizeof address.sun_path) return false;
  std::strncpy(address.sun_path, controlPath_.c_str(), sizeof address.sun_path - 1);
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    // A new socket for each try: POSIX leaves its state unspecified after a failed connect.
    control_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (control_ >= 0 &&
        ::connect(control_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      return true;
    }
    if (control_ >= 0) ::close(control_);
    control_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
