// The entry point of orb.exe: one copy at a time, the window class, the main
// window and the message loop. The exit code is always 0.
#include <windows.h>
// The common controls' header needs the declarations of windows.h first.
#include <commctrl.h>

#include <string>

#include "app/command_line.h"
#include "screen/texts.h"
#include "win32/dpi_win32.h"
#include "win32/main_window_win32.h"
#include "win32/shell_names.h"
#include "win32/single_instance_win32.h"
#include "win32/wide_text.h"

namespace {

// The help page of the trend or journal window that `window` belongs to;
// null for any other window (the main window's F1 is its WM_HELP).
const char* HelpPageOfWindow(HWND window) {
  const HWND root = window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
  if (root == nullptr) return nullptr;
  wchar_t name[64] = {};
  GetClassNameW(root, name, 64);
  if (std::wstring(name) == shell_names::kJournalWindowClass) return "journal";
  if (std::wstring(name) == WideFromCp1251(shell_names::kTrendWindowClass)) return "trends";
  return nullptr;
}

// The message loop: no accelerators, no dialog-style keyboard navigation.
// F2 in any window of the program opens the trends (or brings them forward),
// F3 the event journal, F4 the alarm list, F5 the rounds; F1 in the trend or
// journal window opens the help at that window's page.
void RunMessageLoop(MainWindow& mainWindow) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_KEYDOWN && message.wParam == 'F' &&
        (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
      const char* page = HelpPageOfWindow(message.hwnd);
      if (page != nullptr && std::string(page) == "journal") {
        mainWindow.FocusJournalFind();
        continue;
      }
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_F1) {
      if (const char* page = HelpPageOfWindow(message.hwnd)) {
        mainWindow.ShowHelpAt(page);
        continue;
      }
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_F2) {
      mainWindow.ShowTrends();
      continue;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_F3) {
      mainWindow.ShowJournal();
      continue;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_F4) {
      mainWindow.ShowAlarms();
      continue;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_F5) {
      mainWindow.ShowRound();
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

int RunProgram(HINSTANCE instance, const char* commandLineRest, int showCommand) {
  SingleInstanceLock singleInstance;
  // The command line read once; its parts go where they are used.
  const CommandLineChoices choices = ReadCommandLine(commandLineRest);
  if (!singleInstance.Acquire(shell_names::kWindowClass, choices.viewPath)) return 0;
  DeclareDpiAwareness();

  INITCOMMONCONTROLSEX commonControls = {sizeof commonControls, ICC_BAR_CLASSES};
  InitCommonControlsEx(&commonControls);
  if (!MainWindow::RegisterWindowClass(instance)) return 0;

  // Large and shared with the poll thread: it must outlive the thread, so a
  // thread that could not be stopped keeps it until the process ends.
  auto* mainWindow = new MainWindow(instance, choices);
  if (mainWindow->Create()) {
    ShowWindow(mainWindow->Handle(), showCommand);
    // The first ShowWindow of a process may take the launcher's show state
    // (a minimised start) instead of the one given: show it once more.
    ShowWindow(mainWindow->Handle(), showCommand);
    UpdateWindow(mainWindow->Handle());
    mainWindow->ViewRecordOfCommandLine();
    RunMessageLoop(*mainWindow);
  }
  if (mainWindow->MayBeReleased()) delete mainWindow;
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*launchShowCommand*/) {
  // The main routine gets the module instance, the rest of the command line
  // (the choice of telephony and the line log) and always SW_SHOWNORMAL.
  // The command line is read in UTF-16 and goes on in UTF-8, so that a path
  // in it may hold any character.
  const std::string commandLine = Utf8FromWide(GetCommandLineW());
  const char* rest = CommandLineRest(commandLine.c_str());
  return RunProgram(GetModuleHandleW(nullptr), rest, SW_SHOWNORMAL);
}
