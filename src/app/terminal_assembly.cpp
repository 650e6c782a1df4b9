#include "app/terminal_assembly.h"

#include <cstring>

#include "files/path_limit.h"
#include "hayes/hayes_settings.h"
#include "journal/journal_file.h"
#include "screen/alarm_texts.h"
#include "screen/texts.h"

namespace {

bool UseHayes(TelephonyChoice choice, bool systemTelephonyIsStub) {
  switch (choice) {
    case TelephonyChoice::Hayes:
      return true;
    case TelephonyChoice::Tapi:
      return false;
    case TelephonyChoice::Default:
      break;
  }
  return systemTelephonyIsStub;
}

// The log's file and its older one, "FILE.1", must both fit the platform.
bool LineLogPathFits(const std::string& path, std::size_t pathLimit) {
  return PathFits(PathUnits(path.c_str(), path.size()), 2, pathLimit);
}

const char* LineLogPathOrEmpty(const CommandLineChoices& choices, std::size_t pathLimit) {
  return LineLogPathFits(choices.logPath, pathLimit) ? choices.logPath.c_str() : "";
}

std::vector<JournalEvent> ReadDailyJournal(const std::string& folder, const char* separator,
                                           WallTime day) {
  char name[kJournalRecordNameCapacity];
  if (JournalFileName(day, name, sizeof name) == 0) return {};
  return ReadJournalFile(folder + separator + name);
}

}  // namespace

TerminalAssembly::TerminalAssembly(const PlatformSeams& seams, const CommandLineChoices& choices)
    : seams_(seams),
      useHayes_(UseHayes(choices.telephony, seams.systemTelephonyIsStub)),
      lineLogOn_(!choices.logPath.empty() && LineLogPathFits(choices.logPath, seams.pathLimit)),
      lineLogRefused_(!choices.logPath.empty() && !lineLogOn_),
      hayes_(seams.modemPort, seams.clock),
      dialler_(useHayes_ ? static_cast<Dialler&>(hayes_) : seams.systemDialler),
      queue_(seams.queueLock),
      link_(seams.port),
      recordWriter_(seams.recordFile),
      lineLog_(LineLogPathOrEmpty(choices, seams.pathLimit), seams.clock, recordWriter_,
               seams.lineLogFile),
      recorder_(seams.clock, trendStore_, recordWriter_),
      journalOutput_(recordWriter_),
      journal_(seams.clock, &journalOutput_),
      alarmSink_(journal_, failureCodes_),
      terminal_(TerminalSeams{shownControls_, settings_, dialler_, seams.signals, queue_, link_,
                              seams.tone, &recorder_, &journal_, lineLogOn_ ? &lineLog_ : nullptr,
                              &round_}),
      pollContext_{queue_, seams.signals, link_, seams.clock, pollStop_, terminal_} {
  if (lineLogOn_) {
    hayes_.SetLog(&lineLog_);     // the modem's dialogue in the same log
    settings_.SetLog(&lineLog_);  // and the settings keys' refusals
  }
  // The poll thread waits for work: a request queued or ConnectEvent changed.
  queue_.work = &pollStop_;
  seams.notifyConnectChanges(pollStop_);
}

bool TerminalAssembly::Start(WindowSteps& window) {
  window.CreateChildWindows();
  if (lineLogRefused_) {
    seams_.controls.SetStatusText(LineLogStatusText(FileOutcome::PathTooLong));
  }
  window.CreateSharedObjects();
  terminal_.ResetPanelsAtStart();
  window.PrepareInput();
  terminal_.LoadSettingsAtStart();  // the phone book, the address, "COM1" and "COM2"
  round_.Load();                    // the sites and the round settings
  if (!window.StartTimer()) return false;
  if (!StartTelephony(window)) return false;
  // The failure tone sounds on a thread of its own; without it tones are
  // only counted, which is no reason to stop the program.
  window.StartTone();
  StartRecords(window);
  if (!seams_.pollThread.Start(pollContext_)) {
    window.ShowFatalError(texts::kThreadFailed);
    return false;
  }
  pollThreadStopped_ = false;
  window.FinishCreation();
  return true;
}

bool TerminalAssembly::StartTelephony(WindowSteps& window) {
  // The Hayes layer's modems are the ports the settings name.
  if (useHayes_) LoadHayesModems(settings_, hayes_);
  DiallerFailure failure;
  const bool started = terminal_.StartTelephony(&failure);
  telephonyInitialised_ = terminal_.Modem().startTried;
  if (!started) window.ShowTelephonyError(failure);
  return started;
}

void TerminalAssembly::StartRecords(WindowSteps& window) {
  const std::string folder = seams_.places.RecordFolder(settings_);
  // Today's journal as it was, so that a restart loses nothing shown.
  const std::vector<JournalEvent> today =
      ReadDailyJournal(folder, seams_.pathSeparator, seams_.clock.Now());
  journal_.Preload(today);
  StartAlarms(folder, today);
  window.AlarmsReady(folder);
  recordWriter_.Start(folder, seams_.pathLimit);
  journal_.ProgramStarted(seams_.programVersion);
  round_.SetRecordFolder(folder);
  window.RecordsStarted(folder);
}

void TerminalAssembly::StartAlarms(const std::string& folder,
                                   const std::vector<JournalEvent>& today) {
  // The meanings: the record folder's file, else the one beside the program.
  const std::string beside = seams_.places.ProgramFolder();
  if (!failureCodes_.Load(folder + seams_.pathSeparator + texts::kFailureCodesFileName) &&
      !beside.empty()) {
    failureCodes_.Load(beside + texts::kFailureCodesFileName);
  }
  const std::string skipped = failureCodes_.SkippedText();
  if (!skipped.empty()) seams_.controls.SetStatusText(skipped.c_str());
  journal_.SetFailureMeanings(&failureCodes_);
  // Yesterday's alarms first, then today's, as they came; the list hears
  // the terminal only once it is rebuilt, and journals only what is new.
  WallTime yesterday = seams_.clock.Now();
  yesterday.unixMs -= 24 * 3600 * 1000;
  RebuildAlarms(alarms_, ReadDailyJournal(folder, seams_.pathSeparator, yesterday));
  RebuildAlarms(alarms_, today);
  alarms_.SetSink(&alarmSink_);
  terminal_.SetAlarms(alarms_, seams_.clock, [this] { return recordWriter_.RowsWritten(); });
}

void TerminalAssembly::Stop(WindowSteps& window) {
  // A round ends first: it ends its session and hangs up, and writes its file.
  round_.Close();
  // Whatever releases the link from here on, the journal says why.
  journal_.LinkClosing(LinkCloseReason::ProgramEnd);
  // No message box from here on: a reply landing while the poll thread
  // stops would hold the close until the operator pressed OK.
  window.BeginClosing();
  // The poll thread ends first, while everything it uses, and everything its
  // control updates repaint, still exists.
  pollThreadStopped_ = seams_.pollThread.Stop(pollStop_, link_);
  window.StopWindowParts();
  terminal_.CloseLinkAtEnd();
  if (telephonyInitialised_) {
    terminal_.ShutdownTelephonyAtEnd();
    telephonyInitialised_ = false;
  }
  journal_.ProgramEnded();
  // After the link's release, so that the journal's last line is written too.
  recordWriter_.Stop();  // writes the rows still queued
  seams_.pollThread.ReleaseHandle();
  // A thread that did not stop in time may still use the signals and the
  // lock: they are then left to the end of the process.
  window.ReleaseSharedObjects(pollThreadStopped_);
  terminal_.SaveSettingsAtEnd();
  window.DetachWindow();
}
