// Names of the shell's own system objects: the window class, the icon, the
// help file, the registry key, the shared signals and the queue lock.
#pragma once

namespace shell_names {

constexpr char kWindowClass[] = "OrbClass";
constexpr char kIconResource[] = "LOGO_ICON";
constexpr char kHelpFile[] = "ORB.HLP";
constexpr char kSettingsKey[] = "SOFTWARE\\Velmora\\ORB";

// The shared signals in the order of their creation, then the queue lock.
constexpr int kSignalCount = 9;
constexpr const char* kSignalNames[kSignalCount] = {"ConnectEvent", "RemConnEvent", "PArefChEvent",
                                                    "QArefChEvent", "QMrefChEvent", "RegimeChEvent",
                                                    "ValveChEvent", "ErrFEvent",    "BatFEvent"};
constexpr char kQueueLockName[] = "syncMutex";

}  // namespace shell_names
