// The poll loop of regsim.
#include "event_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "command_table.h"
#include "control_socket.h"
#include "modem_front.h"
#include "simulator.h"
#include "tty_port.h"

namespace regsim {
namespace {

// Runs the simulator in a single thread around one ppoll call. RunRegsim sets up the log, the
// signals, the control socket and the device, then hands over to Runner::Run. Each round waits for
// input or the next deadline, passes device bytes to the modem front or the simulator and text
// lines to the command handlers, and then advances both by the clock. A lost device is closed and,
// with keep_open, tried again at intervals; otherwise the loop ends. Times are monotonic
// microseconds.
constexpr Micros kReopenInterval = 500000;
// Upper limit of one wait, so the loop comes round at least once a second even without a deadline.
constexpr Micros kMaxSleep = 1000000;
constexpr std::size_t kReadChunk = 256;

// A monotonic clock does not jump when the system time is set, which would upset the deadlines. 2
// s and 500000 ns give 2000500.
Micros MonotonicNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<Micros>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The device as the simulator writes to it.
class TtySink final : public ByteSink {
 public:
  // Returns the bytes taken, 0 when the device takes none just now, and -1 when it is closed or
  // failing. On an error it only raises `lost` and leaves the descriptor open; Run closes it once
  // the calls into the simulator have returned.
  long WriteOnce(const std::uint8_t* bytes, std::size_t count) override {
    if (fd < 0) return -1;
    const ssize_t written = write(fd, bytes, count);
    if (written >= 0) return static_cast<long>(written);
    if (errno == EAGAIN || errno == EINTR) return 0;
    lost = true;
    return -1;
  }
  int fd = -1;
  bool lost = false;
};

// Blocks the signals that end the program and hands them to a descriptor.
int OpenSignalFd() {
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGHUP);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  // Writing to a closed pipe then returns an error instead of killing the process.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGTTIN, SIG_IGN);  // in the background, reading a terminal fails instead of stopping
  signal(SIGTTOU, SIG_IGN);
  return signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
}

// The buffer has one byte more than the largest reply, which leaves room for the newline.
void WriteStdout(const char* text) {
  char line[kCommandReplyCapacity + 1];
  const int length = std::snprintf(line, sizeof line, "%s\n", text);
  if (length <= 0) return;
  const std::size_t count = std::min(static_cast<std::size_t>(length), sizeof line - 1);
  (void)!write(STDOUT_FILENO, line, count);
}

// Owns the parts that work together and the flags that end the loop. Run stops when quit_ or
// device_gone_ is set, and both are tested between rounds.
class Runner {
 public:
  Runner(const Options& options, FrameLog& log, Micros start)
      : options_(options), sim_(SettingsFrom(options), sink_, log, start), modem_(sim_, sink_) {
    std::string checked;  // the options checked each site
    for (int k = 0; k < options.site_count; ++k) modem_.AddSite(options.sites[k], &checked);
  }

  int Run(int signal_fd);
  bool OpenDevice(Micros now, bool first);
  ControlSocket& control() { return control_; }
  Simulator& sim() { return sim_; }

 private:
  // Static because it is called in the initializer list, before the members exist. Converts the
  // options' milliseconds to microseconds.
  static SimSettings SettingsFrom(const Options& o) {
    SimSettings s;
    s.address = o.address;
    s.silent_interval = static_cast<Micros>(o.gap_ms) * 1000;
    s.plant_step = static_cast<Micros>(o.step_ms) * 1000;
    s.seed = o.seed;
    s.plant_noise = o.noise;
    s.plant_running = o.plant;
    return s;
  }

  void ReadDevice(Micros now);
  void DeviceGone(const char* why, Micros now);
  void ReadStdin();
  void ReadClient(int slot);
  void RunLine(const char* line, bool too_long, char* reply);
  int TimeoutFor(Micros now) const;

  // A reference, so the caller's options must outlive the Runner.
  const Options& options_;
  // The order of these three matters: members are built in the order declared, sim_ is given
  // sink_, and modem_ is given both.
  TtySink sink_;
  Simulator sim_;
  ModemFront modem_;  // in front of sim_ with --modem
  ControlSocket control_;
  LineReader stdin_lines_;
  bool stdin_open_ = true;
  bool quit_ = false;
  bool device_gone_ = false;  // and not to be waited for
  Micros reopen_at_ = 0;
};

bool Runner::OpenDevice(Micros now, bool first) {
  char error[256];
  sink_.fd = OpenTtyPort(options_.device, error, sizeof error);
  sink_.lost = false;
  if (sink_.fd < 0) {
    // Only the first failure is printed; with keep_open the attempts repeat every half second and
    // would flood the output.
    if (first) std::fprintf(stderr, "regsim: %s\n", error);
    reopen_at_ = now + kReopenInterval;
    return false;
  }
  char text[300];
  std::snprintf(text, sizeof text, "device %s open, address %02X", options_.device,
                sim_.settings().address);
  sim_.LogText(kLogInfo, text, now);
  return true;
}

// Setting the descriptor to -1 keeps the device out of the next poll. After that either a time for
// the next attempt is set or the loop is told to end.
void Runner::DeviceGone(const char* why, Micros now) {
  if (sink_.fd >= 0) close(sink_.fd);
  sink_.fd = -1;
  char text[300];
  std::snprintf(text, sizeof text, "device %s gone (%s)%s", options_.device, why,
                options_.keep_open ? ", waiting for it" : "");
  sim_.LogText(kLogInfo, text, now);
  std::fprintf(stderr, "regsim: %s\n", text);
  if (options_.keep_open) {
    reopen_at_ = now + kReopenInterval;
  } else {
    device_gone_ = true;
  }
}

// Reads until nothing is left, so it counts on a descriptor that does not block. All chunks of one
// call carry the same time.
void Runner::ReadDevice(Micros now) {
  std::uint8_t bytes[kReadChunk];
  for (;;) {
    const ssize_t got = read(sink_.fd, bytes, sizeof bytes);
    if (got > 0) {
      if (options_.modem) {
        modem_.Receive(bytes, static_cast<std::size_t>(got), now);
      } else {
        sim_.Receive(bytes, static_cast<std::size_t>(got), now);
      }
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    DeviceGone(got == 0 ? "end of file" : std::strerror(errno), now);
    return;
  }
}

// `reply` must hold kCommandReplyCapacity bytes. With the modem in front, its commands are tried
// first, and a true result means that it has answered; all others go to the simulator's table.
void Runner::RunLine(const char* line, bool too_long, char* reply) {
  if (too_long) {
    std::snprintf(reply, kCommandReplyCapacity, "error command too long");
    return;
  }
  if (options_.modem && modem_.RunCommand(line, MonotonicNow(), reply, kCommandReplyCapacity))
    return;
  const CommandOutcome outcome =
      RunCommand(sim_, line, MonotonicNow(), reply, kCommandReplyCapacity);
  if (outcome.quit) quit_ = true;
}

// Reads once per wake-up: poll has promised data for one read, while a second could block because
// standard input is not switched to non-blocking here.
void Runner::ReadStdin() {
  static_assert(kReadChunk <= kCommandLineCapacity, "chunk fits a line");
  char data[kReadChunk];
  const ssize_t got = read(STDIN_FILENO, data, sizeof data);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (got <= 0) {
    stdin_open_ = false;  // end of input: the simulator goes on serving
    return;
  }
  stdin_lines_.Feed(data, static_cast<std::size_t>(got), [&](const char* line, bool too_long) {
    char reply[kCommandReplyCapacity];
    RunLine(line, too_long, reply);
    WriteStdout(reply);
  });
}

void Runner::ReadClient(int slot) {
  ControlSocket::Client& client = control_.client(slot);
  char data[kReadChunk];
  const ssize_t got = read(client.fd, data, sizeof data);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  // End of input or a read error frees the slot; other clients and the simulator carry on.
  if (got <= 0) {
    control_.CloseClient(slot);
    return;
  }
  client.lines.Feed(data, static_cast<std::size_t>(got), [&](const char* line, bool too_long) {
    char reply[kCommandReplyCapacity];
    RunLine(line, too_long, reply);
    control_.SendLine(slot, reply);
  });
}

int Runner::TimeoutFor(Micros now) const {
  Micros until = std::min(sim_.NextDeadline(), modem_.NextDeadline()) - now;
  // Without this the loop could sleep past the time for the next attempt to open the device.
  if (sink_.fd < 0 && options_.keep_open) until = std::min(until, reopen_at_ - now);
  // A deadline already past gives a negative difference, which becomes 0, so poll returns at once.
  until = std::max<Micros>(0, std::min(until, kMaxSleep));
  // Rounds up: 2500 microseconds become 3 ms. Rounding down would wake the loop before the
  // deadline and make it spin with a timeout of 0 through the last millisecond.
  return static_cast<int>((until + 999) / 1000);
}

int Runner::Run(int signal_fd) {
  stdin_open_ = options_.read_stdin;
  while (!quit_ && !device_gone_) {
    // Four fixed descriptors, namely signal, device, standard input and listener, plus one per
    // client.
    pollfd fds[4 + kMaxControlClients];
    int slot_of[4 + kMaxControlClients];
    nfds_t count = 0;
    auto watch = [&](int fd, int slot) {
      fds[count] = {fd, POLLIN, 0};
      slot_of[count++] = slot;
    };
    // Negative, so they cannot be mistaken for client slots, which count from 0.
    enum { kSignal = -1, kDevice = -2, kStdin = -3, kListener = -4 };
    watch(signal_fd, kSignal);
    if (sink_.fd >= 0) watch(sink_.fd, kDevice);
    if (stdin_open_) watch(STDIN_FILENO, kStdin);
    if (control_.listen_fd() >= 0) watch(control_.listen_fd(), kListener);
    // Clients come after the listener. Accept fills only free slots, which were not watched in
    // this round, so an entry here still means the client it was made for.
    for (int slot = 0; slot < kMaxControlClients; ++slot) {
      if (control_.client(slot).fd >= 0) watch(control_.client(slot).fd, slot);
    }

    const Micros before = MonotonicNow();
    const int timeout_ms = TimeoutFor(before);
    // 250 ms become 0 s and 250000000 ns; the nanosecond part has to stay below one second.
    const timespec timeout{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
    // After EINTR the round goes on: revents are still 0 as set by watch, so no input is read, but
    // the clock is still served.
    if (ppoll(fds, count, &timeout, nullptr) < 0 && errno != EINTR) {
      std::fprintf(stderr, "regsim: poll: %s\n", std::strerror(errno));
      return 1;
    }
    const Micros now = MonotonicNow();
    for (nfds_t i = 0; i < count && !quit_; ++i) {
      const short events = fds[i].revents;
      if (events == 0) continue;
      switch (slot_of[i]) {
        case kSignal: {
          signalfd_siginfo info{};
          (void)!read(signal_fd, &info, sizeof info);
          char text[64];
          std::snprintf(text, sizeof text, "signal %u, ending", info.ssi_signo);
          sim_.LogText(kLogInfo, text, now);
          quit_ = true;
          break;
        }
        case kDevice:
          // Reading comes before the hang-up test so that the last bytes sent are still taken.
          // ReadDevice may itself have closed the device, hence the second look at the descriptor.
          if (events & POLLIN) ReadDevice(now);
          if (sink_.fd >= 0 && (events & (POLLHUP | POLLERR | POLLNVAL)))
            DeviceGone("hang-up", now);
          break;
        case kStdin:
          ReadStdin();
          break;
        case kListener:
          control_.Accept();
          break;
        default:
          ReadClient(slot_of[i]);
          break;
      }
    }
    // Read anew because handling the input took time, and deadlines may have passed meanwhile.
    const Micros after = MonotonicNow();
    sim_.Advance(after);
    modem_.Advance(after);
    // Tested after both Advance calls, since they can write to the device as well as the handlers
    // above.
    if (sink_.lost && sink_.fd >= 0) DeviceGone("write failed", after);
    if (sink_.fd < 0 && options_.keep_open && !quit_ && after >= reopen_at_)
      OpenDevice(after, false);
  }
  sim_.LogText(kLogInfo, "end", MonotonicNow());
  return 0;
}

}  // namespace

// Returns 0 after a normal end, and 1 when the set-up or the poll fails.
int RunRegsim(const Options& options) {
  std::FILE* log_file = nullptr;
  if (options.log_path != nullptr) {
    // Opening for writing empties an existing log.
    log_file = std::fopen(options.log_path, "w");
    if (log_file == nullptr) {
      std::fprintf(stderr, "regsim: cannot write %s: %s\n", options.log_path, std::strerror(errno));
      return 1;
    }
  }
  FrameLog log(log_file);
  // Done before the control socket is made, so a signal during set-up waits for Run and the socket
  // file is still removed.
  const int signal_fd = OpenSignalFd();
  const Micros start = MonotonicNow();
  int status = 1;
  {
    // Lives in its own block so that its destructor, which closes the control socket, runs before
    // the log file and the signal descriptor are closed.
    Runner runner(options, log, start);
    char error[256];
    // Comes before the device, so a second simulator started on the same control path gives up
    // without opening the device.
    if (options.control_path != nullptr &&
        !runner.control().Listen(options.control_path, error, sizeof error)) {
      std::fprintf(stderr, "regsim: %s\n", error);
    } else if (signal_fd < 0) {
      std::fprintf(stderr, "regsim: signalfd: %s\n", std::strerror(errno));
    } else if (runner.OpenDevice(start, true) || options.keep_open) {
      status = runner.Run(signal_fd);
    }
  }
  if (signal_fd >= 0) close(signal_fd);
  if (log_file != nullptr) std::fclose(log_file);
  return status;
}

}  // namespace regsim
