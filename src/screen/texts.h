// The program's interface texts, other than the initial texts of the
// controls (control_table.cpp). UTF-8 here; the Windows
// build turns them into code page 1251.
#pragma once

namespace texts {

// Main window and status bar.
constexpr char kWindowTitle[] = "Терминал ВРЛ (мк 2)";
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
constexpr char kDefaultAddress[] = "00";
constexpr char kNoName[] = "NoName";  // a modem whose line has no usable name
constexpr char kApplicationName[] = "ORB";
// Neither the machine's nor the user's settings key takes a value: the
// user's key denies access, or refuses for another reason.
constexpr char kSettingsNotStored[] = "Настройки не сохраняются: нет доступа к реестру.";
constexpr char kSettingsWriteFailed[] = "Настройки не сохраняются: ошибка записи в реестр.";
// One of the terminal's own settings holds a value of a type it cannot take
// (a number, binary data, a list): the setting's default stands in for it.
constexpr char kSettingWrongTypeFormat[] = "Настройка %s: неверный тип значения, не используется.";

// The live view: measurement and status replies.
constexpr char kFlowError[] = "Error!";         // a flow below zero
constexpr char kFailureFormat[] = "Отказ: %u";  // the failure code in decimal
// The message line for each control mode code 0..5; Q and P are Latin,
// РУ and ШУ Cyrillic. Mode 2 takes the step-control percentage.
constexpr char kModeControllerManual[] = "РУ. апп.";
constexpr char kModeManual[] = "Руч. упр.";
constexpr char kModeStepFormat[] = "ШУ (%u %%)";
constexpr char kModePressure[] = "Конт. P";
constexpr char kModeFlow[] = "Конт. Q";
constexpr char kModeFlowLimit[] = "Огр. Q";

// Regulator parameters panel.
constexpr char kFilterSwitchOn[] = "Фильтр (I)";
constexpr char kFilterSwitchOff[] = "Фильтр (0)";
constexpr char kParametersWritten[] = "Установка выполнена.";
constexpr char kInformationTitle[] = "Информация";

// Status bar: a send refused while a field shows a text that is not its
// StoredText ("nan", an unfinished entry, no value yet); takes the field's name.
constexpr char kFieldNeedsValueFormat[] = "Поле %s: введите значение.";

// Modem calls, in the status bar.
constexpr char kLineReady[] = "Линия в состоянии готовности.";
constexpr char kLineUnavailable[] = "Линия недоступна.";
constexpr char kDialling[] = "Набор... ";  // followed by the number
constexpr char kBusy[] = "Занято.";
constexpr char kDisconnected[] = "Отключение.";
constexpr char kConnectionBroken[] = "Разрыв соединения.";
constexpr char kBusySignal[] = "Сигнал занято.";
constexpr char kCallEnded[] = "Звонок завершён.";
constexpr char kModemConnected[] = "Соединение установлено...";  // rate unknown
constexpr char kModemConnectedFormat[] = "Соединение установлено... на скорости %d бод";
// The program's own modem layer only: the far end did not answer the dial,
// and the modem answered ERROR to a command of its set-up (the command).
constexpr char kNoAnswer[] = "Нет ответа.";
constexpr char kModemCommandRefusedFormat[] = "Модем не принял команду %s";

// Telephony failures: the prefix of the "TAPI ERROR" box, then the error's name.
constexpr char kLineInitializeFailed[] = "lineInitialize failed: ";
constexpr char kProviderListFailed[] = "lineGetProviderList failed: ";
constexpr char kNegotiateFailed[] = "lineNegotiateAPIVersion error: ";
constexpr char kDevCapsFailed[] = "lineGetDevCaps error: ";
constexpr char kLineOpenFailed[] = "lineOpen error: ";

// The line log ("/log FILE").
constexpr char kLineLogPathTooLong[] = "Журнал линии не ведётся: путь к файлу слишком длинный.";
constexpr char kLineLogStopped[] = "Журнал линии остановлен: файл не удаётся сменить.";
constexpr char kLineLogOpenFailed[] = "Журнал линии не ведётся: файл не открывается.";
constexpr char kLineLogWriteFailed[] = "Журнал линии: строки не записываются в файл.";

// The help window.
constexpr char kHelpWindowTitle[] = "Справка: Терминал ВРЛ (мк 2)";

// Trends and the session record.
constexpr char kTrendsMenuItem[] = "Тренды...";
constexpr char kTrendWindowTitle[] = "Тренды - Терминал ВРЛ (мк 2)";
constexpr char kSpan10Minutes[] = "10 мин";
constexpr char kSpan1Hour[] = "1 ч";
constexpr char kSpan8Hours[] = "8 ч";
constexpr char kPressureUnit[] = "кгс/см2";
constexpr char kFlowUnit[] = "тыс. нм3/ч";
constexpr char kTemperatureUnit[] = "°C";
constexpr char kFlowName[] = "Qи";
constexpr char kTemperatureName[] = "Tг";
constexpr char kMarkerMode[] = "режим";
constexpr char kMarkerFailure[] = "отказ";
constexpr char kMarkerValves[] = "клапаны";
constexpr char kMarkerMains[] = "сеть";
constexpr char kMarkerLink[] = "связь";
// The read-out under the mouse: the sample's state beside its values.
constexpr char kReadoutModeFormat[] = "Режим: %s";
constexpr char kReadoutModeCodeFormat[] = "Режим: код %u";
constexpr char kReadoutFailureFormat[] = "Отказ: %u";
constexpr char kReadoutNoFailure[] = "Отказа нет";
constexpr char kReadoutMainsLost[] = "Сеть: пропала";
constexpr char kReadoutMainsPresent[] = "Сеть: есть";
constexpr char kReadoutMainsUnknown[] = "Сеть: не считана";
constexpr char kReadoutValvesFormat[] = "Клапаны 8..1: %s";
// A record read on its own thread, and the shown span for a spreadsheet.
constexpr char kRecordLoadingTitleSuffix[] = " (загрузка...)";
constexpr char kRecordLoadingFormat[] = "Загрузка записи: %u %%";
constexpr char kSaveForSpreadsheetButton[] = "Сохранить для таблицы...";
constexpr char kSpreadsheetFilterName[] = "Таблица CSV (*.csv)";
constexpr char kSpreadsheetNotWritten[] = "Файл не записан:";
constexpr char kSpreadsheetNothingShown[] = "В показанном отрезке нет измерений.";
// The columns of the spreadsheet copy.
constexpr int kSpreadsheetColumnCount = 10;
constexpr const char* kSpreadsheetHeader[kSpreadsheetColumnCount] = {
    "Время", "P1, кгс/см2", "P2, кгс/см2", "Qи, тыс. нм3/ч", "Tг, °C",
    "Svrl",  "Режим",       "Код отказа",  "Сеть пропала",   "Включённые клапаны",
};
// A past session's record in the trend window.
constexpr char kOpenRecordButton[] = "Открыть запись...";
constexpr char kLiveTrendsButton[] = "Сейчас";
constexpr char kTrendRecordTitlePrefix[] = "Тренды - ";
constexpr char kRecordFilterName[] = "Записи сеансов (orb-*.csv)";
constexpr char kAllFilesFilterName[] = "Все файлы";
// Why a file was not opened as a record; the path follows on the next line.
constexpr char kNotARecord[] = "Этот файл не является записью сеанса, он не открыт:";
constexpr char kRecordMissing[] = "Такого файла нет, запись не открыта:";
constexpr char kRecordIsFolder[] = "Это папка, а не файл записи, она не открыта:";
constexpr char kRecordNoAccess[] = "Файл не читается (нет доступа), запись не открыта:";
constexpr char kRecordTooLarge[] = "Файл больше 512 МБ, запись не открыта:";
// A record with its header and no rows (after the file's name).
constexpr char kRecordNoRows[] = "в записи нет строк";
constexpr char kRecordCutFormat[] = "Запись оборвана в строке %u: показаны строки до неё (%u).";
constexpr char kRecordDamagedFormat[] =
    "Запись повреждена в строке %u: показаны строки до неё (%u).";
constexpr char kRecordFailed[] = "Запись сеанса прервана: файл не записывается.";
constexpr char kJournalFailed[] = "Журнал событий не записывается: файл журнала недоступен.";
constexpr char kRecordFolderTooLong[] =
    "Запись сеанса не ведётся: путь к папке записей слишком длинный.";

// The event journal: its window, its file and the texts of its events.
constexpr char kJournalMenuItem[] = "Журнал событий...";
constexpr char kRoundMenuItem[] = "Обход...";
constexpr char kJournalWindowTitle[] = "Журнал событий";
constexpr char kJournalColumnTime[] = "Время";
constexpr char kJournalColumnKind[] = "Вид";
constexpr char kJournalColumnText[] = "Событие";
// The window's bar: the filter, the search and another day's file.
constexpr char kJournalShowLabel[] = "Показать:";
// In the order of JournalFilter.
constexpr const char* kJournalFilterNames[4] = {"все события", "отказы и сеть", "команды и эхо",
                                                "канал и сеанс"};
constexpr char kJournalFindLabel[] = "Найти (Ctrl+F):";
constexpr char kJournalFindNext[] = "Найти далее";
constexpr char kJournalNotFound[] = "Не найдено.";
constexpr char kJournalOpenDay[] = "Другой день...";
constexpr char kJournalToday[] = "Сегодня";
constexpr char kJournalDayTitleFormat[] = "Журнал событий - %s";
constexpr char kJournalDayEmpty[] = "В файле нет событий журнала.";
constexpr char kJournalFileFilterName[] = "Журналы событий (orb-journal-*.csv)";
// The list's menu (right click).
constexpr char kJournalCopy[] = "Копировать";
constexpr char kJournalSelectAll[] = "Выделить всё";
// The kinds as the window names them, in the order of JournalKind.
constexpr const char* kJournalKindLabels[13] = {
    "канал",   "сеанс",      "отказ",   "сеть",          "режим",       "команда",  "эхо",
    "без эха", "считывание", "тревога", "тревога снята", "квитировано", "программа"};
constexpr char kJournalProgramStartedFormat[] = "Программа запущена: версия %s";
constexpr char kJournalProgramEnded[] = "Программа завершена";
constexpr char kJournalLinkOpenedFormat[] = "Канал открыт: %s, 9600 бод";
// A modem call: the modem's entry, the number dialled and the connect rate.
constexpr char kJournalModemLinkOpenedFormat[] = "Канал открыт: модем %s, номер %s, %u бод";
constexpr char kJournalModemLinkNoRateFormat[] = "Канал открыт: модем %s, номер %s";
constexpr char kJournalLinkClosedFormat[] = "Канал закрыт: %s";
constexpr char kJournalClosedByOperator[] = "по команде оператора";
constexpr char kJournalClosedNoAnswer[] = "запрос без ответа";
constexpr char kJournalClosedAtEnd[] = "завершение работы программы";
constexpr char kJournalClosedByLine[] = "модемное соединение прервано";
constexpr char kJournalSessionStartedFormat[] = "Сеанс начат: адрес %s";
constexpr char kJournalSessionEnded[] = "Сеанс окончен";
constexpr char kJournalSessionEndedFormat[] = "Сеанс окончен: %s";
// Why: kJournalClosedByOperator, the button's own text in guillemets, a new
// address, the link lost, kJournalClosedAtEnd.
constexpr char kJournalSessionButtonFormat[] = "«%s»";
constexpr char kJournalSessionNewAddressFormat[] = "новый адрес %s";
constexpr char kJournalSessionLinkLost[] = "связь потеряна";
constexpr char kJournalFailureCameFormat[] = "Отказ: код %u";
constexpr char kJournalFailureWentFormat[] = "Отказ снят (был код %u)";
// The same with the code's meaning, when one is known.
constexpr char kJournalFailureCameMeaningFormat[] = "Отказ: код %u (%s)";
constexpr char kJournalFailureWentMeaningFormat[] = "Отказ снят (был код %u: %s)";
constexpr char kJournalMainsLost[] = "Сеть пропала";
constexpr char kJournalMainsBack[] = "Сеть восстановлена";
constexpr char kJournalModeFormat[] = "Режим контроллера: %s (код %u)";
constexpr char kJournalUnknownMode[] = "неизвестный";
constexpr char kJournalModeStep[] = "ШУ";
// The modes the operator selects, by code 1..5 (the mode buttons).
constexpr const char* kJournalModeCommandNames[6] = {"", "РУ", "ШУ", "PA", "QA", "QM"};
// A written value: "PA P2В: 06.00 -> 06.20" where the value before is
// known and differs, "PA P2В: 06.20" otherwise; a unit follows the value.
// The fields of one command are joined by "; ".
constexpr char kJournalSetpoints[] = "Уставки:";
constexpr char kJournalValueChange[] = " -> ";
constexpr char kJournalFieldSeparator[] = ";";
constexpr char kJournalModeCommandFormat[] = "Режим: %s (код %u)";
constexpr char kJournalValveFormat[] = "Клапан %u: %s";
constexpr char kJournalValveOn[] = "открыть";
constexpr char kJournalValveOff[] = "закрыть";
constexpr char kJournalStepUp[] = "Svrl: шаг вверх";
constexpr char kJournalStepDown[] = "Svrl: шаг вниз";
// The parameters write names the values it changes; the rest it sums up.
constexpr char kJournalParameters[] = "Параметры регулятора:";
constexpr char kJournalOthersUnchanged[] = "прочие без изменений";
constexpr char kJournalNothingChanged[] = "без изменений";
constexpr char kJournalFilterSettings[] = "Настройки фильтра:";
constexpr char kJournalFilterFormat[] = "Фильтр: %s";
constexpr char kJournalFilterOn[] = "включить";
constexpr char kJournalFilterOff[] = "выключить";
constexpr char kJournalConfirmedFormat[] = "Подтверждено: %s";
constexpr char kJournalUnconfirmedFormat[] = "Не подтверждено: %s";
constexpr char kJournalUnsentFormat[] = "Не подтверждено: %s (не отправлено: сеанс окончен)";
// The field by its name, then the text read.
constexpr char kJournalReadBackNotNumberFormat[] = "Считано не число: %s = \"%s\"";
constexpr char kJournalReadBackOutOfRangeFormat[] = "Считано вне диапазона поля: %s = \"%s\"";

}  // namespace texts
