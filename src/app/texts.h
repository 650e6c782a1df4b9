// The program's interface texts and the names of its objects, other than the
// initial texts of the controls (control_table.cpp). UTF-8 here; the Windows
// build turns them into code page 1251.
#pragma once

namespace texts {

// Main window and status bar.
constexpr char kWindowClass[] = "OrbClass";
constexpr char kWindowTitle[] = "Терминал ВРЛ (мк 2)";
constexpr char kIconResource[] = "LOGO_ICON";
constexpr char kHelpFile[] = "ORB.HLP";
constexpr char kInitialStatus[] =
    "Терминал ВРЛ - 47 мк готов к работе. (Для получения справки нажмите F1)";

// Start-up failures.
constexpr char kApplicationErrorTitle[] = "APPLICATION ERROR";
constexpr char kTapiErrorTitle[] = "TAPI ERROR";
constexpr char kTimerFailed[] = "PeekTimer Initialize failed";
constexpr char kThreadFailed[] = "CreateThread failed.";

// Connection.
constexpr char kConnectButton[] = "Установить соединение";
constexpr char kDisconnectButton[] = "Разорвать соединение";
constexpr char kDirectLinkOpened[] = "Соединение установлено...";
constexpr char kDirectLinkFailed[] = "Ошибка создания прямого подключения.";
constexpr char kAddressLabel[] = "Адрес: ";
constexpr char kAddressNotAvailable[] = " -> N/A";

// Device list and registry.
constexpr char kSerialPort1[] = "COM1";
constexpr char kSerialPort2[] = "COM2";
constexpr char kSettingsKey[] = "SOFTWARE\\Velmora\\ORB";
constexpr char kPhoneValueFormat[] = "Phone%d";
constexpr char kAddressValue[] = "Address";
constexpr char kDefaultAddress[] = "00";
constexpr char kNoName[] = "NoName";  // a modem whose line has no usable name
constexpr char kApplicationName[] = "ORB";

// The shared signals in the order of their creation, then the queue lock.
constexpr int kSignalCount = 9;
constexpr const char* kSignalNames[kSignalCount] = {"ConnectEvent", "RemConnEvent", "PArefChEvent",
                                                    "QArefChEvent", "QMrefChEvent", "RegimeChEvent",
                                                    "ValveChEvent", "ErrFEvent",    "BatFEvent"};
constexpr char kQueueLockName[] = "syncMutex";

}  // namespace texts
