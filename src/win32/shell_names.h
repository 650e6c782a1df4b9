// Names of the shell's own system objects: the window classes, the icon, the
// registry key, the shared signals and the queue lock.
#pragma once

namespace shell_names {

constexpr char kWindowClass[] = "OrbClass";
constexpr char kIconResource[] = "LOGO_ICON";
// The help window (win32/help_window_win32.cpp), which F1 opens.
constexpr char kHelpWindowClass[] = "OrbHelpClass";
constexpr char kSettingsKey[] = "SOFTWARE\\Velmora\\ORB";
// The trend window's class, and the command of its item in the main
// window's system menu (below the system's own, which start at F000h; the
// low four bits are the system's).
constexpr char kTrendWindowClass[] = "OrbTrendClass";
constexpr unsigned kTrendsMenuCommand = 0x0100;
// The event journal's window (F3) and its system-menu command.
constexpr wchar_t kJournalWindowClass[] = L"OrbJournalClass";
constexpr unsigned kJournalMenuCommand = 0x0110;
// The alarm list's window (F4) and its system-menu command.
constexpr wchar_t kAlarmWindowClass[] = L"OrbAlarmClass";
constexpr unsigned kAlarmsMenuCommand = 0x0120;
// The message that asks the main window whether it flashes for an alarm
// (1 or 0): WM_APP + 3, for the test driver.
constexpr unsigned kAlarmFlashQueryMessage = 0x8000 + 3;
// "Отчёт за смену..." in the system menus of the trend and journal windows,
// and the report dialog's window class.
constexpr unsigned kReportMenuCommand = 0x0130;
constexpr wchar_t kReportDialogClass[] = L"OrbReportClass";

// WM_COPYDATA from a second copy started with "/view FILE": the first copy
// opens FILE (dwData this, the bytes its UTF-8 full path, without a zero).
constexpr unsigned long kViewRecordCopyData = 0x4F524256;  // "ORBV"
constexpr unsigned long kLongestViewPathBytes = 32768 * 3;
// The round window (F5) and its system-menu command.
constexpr wchar_t kRoundWindowClass[] = L"OrbRoundClass";
constexpr unsigned kRoundMenuCommand = 0x0140;

// The shared signals in the order of their creation, then the queue lock.
constexpr int kSignalCount = 9;
constexpr const char* kSignalNames[kSignalCount] = {"ConnectEvent", "RemConnEvent", "PArefChEvent",
                                                    "QArefChEvent", "QMrefChEvent", "RegimeChEvent",
                                                    "ValveChEvent", "ErrFEvent",    "BatFEvent"};
constexpr char kQueueLockName[] = "syncMutex";

}  // namespace shell_names
