// The interface texts of the alarm list, the failure meanings and the shift
// report.
#pragma once

namespace texts {

// The alarm window.
constexpr char kAlarmsMenuItem[] = "Тревоги...";
constexpr char kAlarmWindowTitle[] = "Тревоги";
// Takes one int. The dash is not ASCII, so the text's length in bytes depends on the encoding it
// is compiled in.
constexpr char kAlarmWindowTitleCountFormat[] = "Тревоги — не квитировано: %d";
constexpr char kAlarmAcknowledgeButton[] = "Квитировать";
constexpr char kAlarmAcknowledgeAllButton[] = "Квитировать все";
constexpr char kAlarmOpensItself[] = "Открывать при новой тревоге";
constexpr char kAlarmColumnKind[] = "Тревога";
constexpr char kAlarmColumnMeaning[] = "Значение";
constexpr char kAlarmColumnCame[] = "Пришла";
constexpr char kAlarmColumnWent[] = "Ушла";
constexpr char kAlarmColumnState[] = "Состояние";
constexpr char kAlarmColumnAcknowledged[] = "Квитирована";
// The kinds as the list names them, in the order of AlarmKind.
constexpr const char* kAlarmKindLabels[6] = {
    "Отказ",         "Отказ (код 27–255)",          "Пропадание сети",
    "Канал потерян", "Нет ответа на запрос сеанса", "Запись остановлена"};
// The states, in the order of AlarmState.
constexpr const char* kAlarmStateLabels[3] = {"активна, не квитирована", "активна, квитирована",
                                              "ушла, не квитирована"};
// A controller alarm while no session is open.
constexpr char kAlarmNoLink[] = "нет связи";
// A failure code without a meaning.
constexpr char kFailureCodeFormat[] = "код %u";

// The alarms in the journal: the subject of each kind, in the order of
// AlarmKind; a failure's with its code, then its meaning when one is known.
constexpr char kAlarmSubjectFailureFormat[] = "отказ, код %u";
// Indexed like kAlarmKindLabels: index 3 is the lost link in both. A new kind needs an entry in
// each array at the same place, and both sizes raised.
constexpr const char* kAlarmSubjects[6] = {"",
                                           "",
                                           "пропадание сети",
                                           "канал потерян",
                                           "нет ответа на запрос сеанса",
                                           "запись остановлена"};
// The three prefixes end in a space so that a subject can follow directly: "Тревога: " and "канал
// потерян" read "Тревога: канал потерян". The subjects begin in lower case for this reason.
constexpr char kAlarmCamePrefix[] = "Тревога: ";
constexpr char kAlarmWentPrefix[] = "Тревога снята: ";
constexpr char kAlarmAcknowledgedPrefix[] = "Квитировано: ";
// Goes after the subject, with its own separator in front and a space at the end for the
// operator's name.
constexpr char kAlarmAcknowledgedBy[] = "; оператор ";

// failure-codes.txt
constexpr char kFailureCodesFileName[] = "failure-codes.txt";
// %s takes the skipped lines as one ready-made text. The file name is spelled out again here, so a
// change to kFailureCodesFileName must be repeated.
constexpr char kFailureCodesSkippedFormat[] = "failure-codes.txt: пропущены строки %s";

// The shift report.
constexpr char kReportMenuItem[] = "Отчёт за смену...";
constexpr char kReportDialogTitle[] = "Отчёт за смену";
constexpr char kReportLast8Hours[] = "Последние 8 ч";
constexpr char kReportLast12Hours[] = "Последние 12 ч";
constexpr char kReportFromTo[] = "С … по:";
constexpr char kReportChooseFile[] = "Файл...";
constexpr char kReportWrite[] = "Записать";
constexpr char kReportCancel[] = "Отмена";
// Takes one text, the report's path, and ends in a question, so it needs a box that offers yes and
// no. kReportFailedFormat takes the same single argument but only informs.
constexpr char kReportWrittenFormat[] = "Отчёт записан:\n%s\n\nОткрыть его в браузере?";
constexpr char kReportFailedFormat[] = "Отчёт не записан:\n%s";
constexpr char kReportWriting[] = "Отчёт записывается...";
// By this wording, a start equal to the end is refused as well as a later one.
constexpr char kReportBadSpan[] = "Начало смены должно быть раньше её конца.";
// Only the label of the file filter; the pattern in brackets is for the reader and must agree with
// the pattern the dialog is given.
constexpr char kReportFilterName[] = "Отчёты (*.html)";
// The report's own texts.
constexpr char kReportTitle[] = "Отчёт за смену";
constexpr char kReportProgram[] = "Терминал ВРЛ (мк 2)";
constexpr char kReportSiteHeading[] = "Объект";
constexpr char kReportSiteName[] = "Название";
constexpr char kReportAddress[] = "Адрес контроллера";
constexpr char kReportLink[] = "Канал";
constexpr char kReportSpanHeading[] = "Смена";
// Two texts, the start first and then the end: "с 08:00 по 20:00". Both are %s, so swapped
// arguments would compile and give a wrong span.
constexpr char kReportSpanFormat[] = "с %s по %s";
constexpr char kReportWrittenAt[] = "Отчёт составлен";
// Stands in place of a value that is not known, so that a row does not look cut off.
constexpr char kReportNotKnown[] = "—";
constexpr char kReportValuesHeading[] = "Значения за смену";
constexpr char kReportValue[] = "Величина";
constexpr char kReportMinimum[] = "Минимум";
constexpr char kReportMean[] = "Среднее";
constexpr char kReportMaximum[] = "Максимум";
// %zu needs a std::size_t; passing an int here is undefined behaviour.
constexpr char kReportRowsFormat[] = "Измерений: %zu";
constexpr char kReportNoRows[] = "За смену нет измерений.";
constexpr char kReportTrendsHeading[] = "Тренды";
// These three name the marks of the trends. They are separate from the alarm subjects above,
// though the mains text reads the same, so rewording one leaves the other as it was.
constexpr char kReportMarkLink[] = "обрыв канала";
constexpr char kReportMarkMains[] = "пропадание сети";
constexpr char kReportMarkFailure[] = "отказ";
constexpr char kReportAlarmsHeading[] = "Тревоги";
constexpr char kReportNoAlarms[] = "За смену тревог не было.";
constexpr char kReportAlarmCame[] = "Пришла";
constexpr char kReportAlarmWent[] = "Ушла";
constexpr char kReportAlarmAcknowledged[] = "Квитирована";
constexpr char kReportCommandsHeading[] = "Команды оператора и подтверждения";
// Each of the "no entries" texts is a whole sentence, made to stand alone under its heading in
// place of a table.
constexpr char kReportNoCommands[] = "За смену команд не было.";
constexpr char kReportTime[] = "Время";
constexpr char kReportEvent[] = "Событие";
constexpr char kReportSessionsHeading[] = "Сеансы и канал";
constexpr char kReportRoundsHeading[] = "Обходы";
constexpr char kReportRecordsHeading[] = "Записи сеансов, по которым составлен отчёт";
constexpr char kReportNoRecords[] = "Нет записей сеансов за смену.";

}  // namespace texts
