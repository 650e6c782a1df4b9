// The program as the assembly builds it, over the fakes and a simulator on a
// pty: a session run from the operator's buttons reaches the journal, the
// session record and the line log, and the start and the end keep their order.
#include "app/terminal_assembly.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_controls.h"
#include "fakes/memory_settings.h"
#include "fakes/recording_tone.h"
#include "fakes/regsim_peer.h"
#include "fakes/scripted_dialler.h"
#include "fakes/std_poll_thread.h"
#include "fakes/std_seams.h"
#include "fakes/terminal_rig.h"
#include "fakes/virtual_clock.h"
#include "journal/journal_file.h"
#include "posix/serial_port_posix.h"
#include "screen/control_indices.h"
#include "screen/texts.h"

namespace fs = std::filesystem;

namespace {

constexpr WallTime kStart{1'797'621'800'123, 180};

// Hands out one fixed folder without asking the settings, so the journal and the record land in
// the rig's own temporary folder, where the test can find them.
class FolderPlaces final : public ProgramPlaces {
 public:
  explicit FolderPlaces(std::string folder) : folder_(std::move(folder)) {}
  std::string RecordFolder(SettingsStore&) override { return folder_; }
  std::string ProgramFolder() override { return {}; }

 private:
  std::string folder_;
};

// The window's steps, noted by name; the timer starts unless told otherwise.
class NotedWindowSteps final : public WindowSteps {
 public:
  void CreateChildWindows() override { Note("windows"); }
  void CreateSharedObjects() override { Note("shared"); }
  void PrepareInput() override { Note("input"); }
  // Notes the step before answering, so a timer that fails still leaves "timer" as the last step
  // of the start.
  bool StartTimer() override {
    Note("timer");
    return timerStarts;
  }
  void ShowTelephonyError(const DiallerFailure&) override { Note("telephony error"); }
  void StartTone() override { Note("tone"); }
  void AlarmsReady(const std::string&) override { Note("alarms"); }
  void RecordsStarted(const std::string&) override { Note("records"); }
  void ShowFatalError(const char* text) override { Note(std::string("fatal: ") + text); }
  void FinishCreation() override { Note("finish"); }
  void BeginClosing() override { Note("closing"); }
  void StopWindowParts() override { Note("stop parts"); }
  // The argument becomes part of the noted name, so comparing the steps also checks which way the
  // assembly called this: "release" for true, "keep" for false.
  void ReleaseSharedObjects(bool stopped) override { Note(stopped ? "release" : "keep"); }
  void DetachWindow() override { Note("detach"); }

  bool timerStarts = true;
  std::vector<std::string> steps;

 private:
  void Note(const std::string& step) { steps.push_back(step); }
};

// Drops one trailing carriage return, so "a\r\nb" reads as "a" and "b". Empty lines stay as empty
// strings, and a file that cannot be opened gives no lines, not an error.
std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The format must take exactly one string. A result longer than 255 characters is cut to fit the
// buffer.
std::string Formatted(const char* format, const char* value) {
  char text[256];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// True when `wanted` appear in `texts` in this order, others between them.
bool InOrder(const std::vector<std::string>& texts, const std::vector<std::string>& wanted) {
  auto at = texts.begin();
  for (const std::string& text : wanted) {
    at = std::find(at, texts.end(), text);
    if (at == texts.end()) return false;
    // Steps past the match so that one entry cannot answer for two wanted texts: with texts a, b,
    // a the wanted a, a is found, while b, b is not.
    ++at;
  }
  return true;
}

// Asks at once and then about every 10 ms, so a condition that already holds costs no wait. After
// 30 seconds it gives up with false, which lets the caller's assertion fail where a hang would say
// nothing.
bool WaitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Owns every fake the assembly is built over. Members are built in the order they are declared and
// destroyed in reverse, so the assembly must stay last: it takes the fakes in its constructor and
// has to be gone before they are.
struct AssemblyRig {
  explicit AssemblyRig(const CommandLineChoices& choices, std::size_t pathLimit = 4096)
      : assembly(PlatformSeams{controls, machine, user, clock, port, modemPort, dialler, false,
                               tone, signals.shared, lock,
                               [this](WorkSignal& work) { signals.connect.notify = &work; },
                               recordFile, lineLogFile, pollThread, places, pathLimit, "/", "test"},
                 choices) {
    // Set in the constructor's body, when the assembly already exists, because the handler calls
    // into its terminal.
    controls.SetFieldUpdateHandler(
        [this](int control) { assembly.terminal().OnFieldUpdate(control); });
  }

  // As the operator: the pty as the port, "Ok", the address, "Внешнее управление".
  void OpenLinkAndSession(const std::string& pty) {
    Terminal& terminal = assembly.terminal();
    terminal.OnButtonClicked(ctl::kConnectButton);
    controls.SelectListEntry(ctl::kDeviceList, 0);
    terminal.OnDeviceListChanged();
    controls.SetText(ctl::kNumberField, pty.c_str());
    controls.EnableRange(ctl::kNumberField, ctl::kNumberField, false);
    terminal.OnButtonClicked(ctl::kOkButton);
    // The same address the simulator is started with, and the one the journal's session line is
    // expected to name. It is set before the button that opens the session.
    terminal.Address().Set("01");
    terminal.OnButtonClicked(ctl::kRemoteButton);
  }

  // The process id and the test's name keep parallel runs and different tests apart. It must be
  // declared above the places, which copy its text when they are built.
  fs::path folder =
      fs::temp_directory_path() / ("orb-assembly-test-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  FakeControls controls;
  MemorySettings machine, user;
  VirtualClock clock{kStart, 0};
  PosixSerialPort port;
  StepSerial modemPort;
  ScriptedDialler dialler;
  RecordingTone tone;
  TestSignals signals;
  StdQueueLock lock;
  StdRecordFile recordFile;
  StdLogFile lineLogFile;
  StdPollThread pollThread;
  FolderPlaces places{folder.string()};
  NotedWindowSteps window;
  TerminalAssembly assembly;
};

// Returns the first match in whatever order the directory is listed, so the prefix should fit one
// file only. No match gives an empty path; a folder that does not exist throws.
fs::path FileStartingWith(const fs::path& folder, const std::string& prefix) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) return entry.path();
  }
  return {};
}

}  // namespace

TEST(TerminalAssembly, ASessionReachesTheJournalTheRecordAndTheLineLog) {
#ifndef REGSIM_BINARY
  GTEST_SKIP() << "no simulator in this build";
#else
  if (!RegsimPeer::SocatAvailable()) GTEST_SKIP() << "socat is not installed";
  RegsimPeer peer;
  std::string error;
  ASSERT_TRUE(peer.Start(RegsimPeer::RegsimPath(REGSIM_BINARY),
                         {"--address", "01", "--no-noise", "--no-plant"}, &error))
      << error;
  const fs::path base =
      fs::temp_directory_path() / ("orb-assembly-log-" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base);
  CommandLineChoices choices;
  choices.telephony = TelephonyChoice::Tapi;  // the scripted system telephony
  choices.logPath = (base / "line.log").string();
  // Kept outside the block because the files are read after the rig is gone.
  fs::path folder;
  {
    AssemblyRig rig(choices);
    folder = rig.folder;
    // Clears leftovers before the start creates anything, since the search by prefix below could
    // otherwise pick an older file.
    fs::remove_all(folder);
    ASSERT_TRUE(rig.assembly.Start(rig.window));
    rig.OpenLinkAndSession(peer.TerminalSide());
    // Ending the session before a row is written would leave the record with nothing to check
    // beyond its header.
    ASSERT_TRUE(WaitFor([&] { return rig.assembly.recordWriter().RowsWritten() >= 1; }));
    rig.assembly.terminal().OnButtonClicked(ctl::kRemoteButton);  // the session ends
    ASSERT_TRUE(WaitFor([&] { return !rig.signals.remConn.IsSet(); }));
    rig.assembly.Stop(rig.window);  // the link is still open: the end closes it
  }

  std::vector<std::string> journal;
  for (const JournalEvent& event :
       ReadJournalFile(FileStartingWith(folder, "orb-journal-").string())) {
    journal.push_back(event.text);
  }
  EXPECT_TRUE(
      InOrder(journal, {Formatted(texts::kJournalProgramStartedFormat, "test"),
                        Formatted(texts::kJournalLinkOpenedFormat, peer.TerminalSide().c_str()),
                        Formatted(texts::kJournalSessionStartedFormat, "01"),
                        Formatted(texts::kJournalLinkClosedFormat, texts::kJournalClosedAtEnd),
                        texts::kJournalProgramEnded}))
      << ::testing::PrintToString(journal);

  // Journal and record share the folder. The digit in the prefix tells them apart, as the
  // journal's name goes on with "journal" after "orb-".
  const fs::path record = FileStartingWith(folder, "orb-2");
  ASSERT_FALSE(record.empty());
  const std::vector<std::string> rows = ReadLines(record);
  ASSERT_GE(rows.size(), 2u) << "the header and a row";
  // The header must begin with the three bytes of the UTF-8 byte order mark.
  EXPECT_EQ(rows[0].rfind("\xEF\xBB\xBF", 0), 0u);

  const std::vector<std::string> log = ReadLines(base / "line.log");
  // Looks for the part anywhere in a line, so the test does not depend on what the log writes
  // around it.
  auto has = [&](const std::string& part) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    });
  };
  EXPECT_TRUE(has("link opened " + peer.TerminalSide() + " (generation 1)"));
  EXPECT_TRUE(has("attempt RemoteConnect frame 01 04 00 20 00 01 30 00 reply"));
  EXPECT_TRUE(has("session opened"));
  EXPECT_TRUE(has("link released (generation 1)"));
  fs::remove_all(folder);
  fs::remove_all(base);
#endif
}

// A start that a step ends stops there: no poll thread after a failed timer,
// the error shown when the thread cannot start; the end then runs whole.
TEST(TerminalAssembly, AFailedStepEndsTheStartAndTheEndStillRuns) {
  struct Case {
    const char* name;
    bool timerStarts, threadStarts, started;
    std::string lastStartStep;
  };
  // Each row names the step at which Start must stop. With no timer the last step is "timer"
  // itself, which shows that neither the fatal error nor "finish" followed. With no poll thread
  // the timer has started and the fatal text comes last.
  const Case cases[] = {
      {"all start", true, true, true, "finish"},
      {"no timer", false, true, false, "timer"},
      {"no poll thread", true, false, false, std::string("fatal: ") + texts::kThreadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssemblyRig rig(CommandLineChoices{});
    rig.window.timerStarts = c.timerStarts;
    rig.pollThread.starts = c.threadStarts;
    EXPECT_EQ(rig.assembly.Start(rig.window), c.started);
    ASSERT_FALSE(rig.window.steps.empty());
    EXPECT_EQ(rig.window.steps.back(), c.lastStartStep);
    // Leaves only the steps of the end for the comparison below, which is exact: no step may be
    // added, missing or out of order.
    rig.window.steps.clear();
    rig.assembly.Stop(rig.window);
    // Must hold in the two failed cases as well, where no poll thread ever ran.
    EXPECT_TRUE(rig.assembly.PollThreadStopped());
    EXPECT_EQ(rig.window.steps,
              (std::vector<std::string>{"closing", "stop parts", "release", "detach"}));
    // The folder is named after the test, not the case, so the next case would find these files.
    fs::remove_all(rig.folder);
  }
}

// A "/log" path that does not fit the platform, with its older file, is
// refused at start on the status bar, and the program runs without the log.
TEST(TerminalAssembly, ALineLogPathTooLongIsRefusedOnTheStatusBar) {
  CommandLineChoices choices;
  // Twenty characters against a limit of 20: the path alone already uses up the limit, before
  // anything is added for the older file's name.
  choices.logPath = std::string(20, 'x');
  AssemblyRig rig(choices, 20);
  // The refusal is settled when the assembly is built, and the start only puts it on the status
  // bar.
  EXPECT_FALSE(rig.assembly.LineLogOn());
  rig.assembly.Start(rig.window);
  EXPECT_EQ(rig.controls.StatusText(), LineLogStatusText(FileOutcome::PathTooLong));
  rig.assembly.Stop(rig.window);
  fs::remove_all(rig.folder);
}
