// The texts of the round window and of the round file. UTF-8 in the
// program too (u8 literals): the window hands them to Windows as UTF-16 and
// the round file is UTF-8.
#pragma once

namespace round_texts {

constexpr char kWindowTitle[] = u8"Обход";
constexpr char kStart[] = u8"Начать обход";
constexpr char kStop[] = u8"Остановить";
constexpr char kStayOnLine[] = u8"Остаться на связи";
constexpr char kWaitingForLine[] = u8"Обход ждёт: канал занят";
constexpr char kIdle[] = u8"Обход не идёт.";
constexpr char kRunningFormat[] = u8"Обход: %s, попытка %d";  // site name, attempt
constexpr char kPausing[] = u8"Обход: ждёт повторного звонка";
constexpr char kEveryHours[] = u8"Обход каждые (ч, 0 - нет):";
constexpr char kRetryMinutes[] = u8"Повтор через (мин):";
constexpr char kRetries[] = u8"Повторов:";
constexpr char kApply[] = u8"Применить";
constexpr char kAddSite[] = u8"Добавить";
constexpr char kChangeSite[] = u8"Изменить";
constexpr char kRemoveSite[] = u8"Удалить";
constexpr char kImport[] = u8"Импорт...";
constexpr char kExport[] = u8"Экспорт...";
constexpr char kSiteLineLabel[] = u8"Объект (имя;номер;адрес;модем):";

// The outcomes, by RoundOutcome.
constexpr int kOutcomeCount = 10;
constexpr const char* kOutcome[kOutcomeCount] = {u8"",           u8"выполнен",
                                                 u8"занято",     u8"нет ответа",
                                                 u8"нет гудка",  u8"линия недоступна",
                                                 u8"нет сеанса", u8"обрыв",
                                                 u8"остановлен", u8"на связи у оператора"};

// The control modes 0..5, as the message line names them.
constexpr int kModeCount = 6;
constexpr const char* kMode[kModeCount] = {u8"РУ. апп.", u8"Руч. упр.", u8"ШУ",
                                           u8"Конт. P",  u8"Конт. Q",   u8"Огр. Q"};
constexpr char kMainsOn[] = u8"есть";
constexpr char kMainsLost[] = u8"нет";

// The columns of the list and of the round file.
constexpr int kColumnCount = 14;
constexpr const char* kColumns[kColumnCount] = {
    u8"Объект", u8"Телефон", u8"Адрес", u8"Время",      u8"Итог", u8"P1",  u8"P2",
    u8"Tг",     u8"Qи",      u8"Режим", u8"Код отказа", u8"Сеть", u8"АКБ", u8"Попыток"};

// Refusals of a site, a line or a file, by SiteRefusal.
constexpr int kRefusalCount = 8;
constexpr const char* kRefusal[kRefusalCount] = {u8"",
                                                 u8"строка не из четырёх полей через «;»",
                                                 u8"неверное имя объекта",
                                                 u8"номер не годится для набора",
                                                 u8"адрес вне 00-99",
                                                 u8"неверное имя модема",
                                                 u8"такое имя объекта уже есть",
                                                 u8"больше 64 объектов"};
constexpr char kRefusalLineFormat[] = u8"Строка %u: %s. Ничего не изменено.";
constexpr char kRefusalTitle[] = u8"Объекты обхода";
constexpr char kFileUnreadable[] = u8"Файл не читается. Ничего не изменено.";
constexpr char kFileUnwritable[] = u8"Файл не записан.";
constexpr char kEditDuringRound[] = u8"Во время обхода объекты не меняются.";

}  // namespace round_texts

// The round's lines in the journal: program texts (code page 1251 in the
// program), each followed by the site's name where it has one.
namespace round_journal {
constexpr char kStarted[] = "Обход начат";
constexpr char kDialling[] = "Обход: звонок, попытка %d";
constexpr char kFinished[] = "Обход: %s";  // the outcome
constexpr char kRetryLater[] = "Обход: %s, повтор через %d мин";
constexpr char kTakenOver[] = "Обход остановлен: оператор остался на связи";
constexpr char kCompleted[] = "Обход закончен";
constexpr char kStopped[] = "Обход остановлен оператором";
constexpr char kClosed[] = "Обход прерван: программа закрывается";
constexpr char kWaiting[] = "Обход ждёт: канал занят";
constexpr char kGoesOn[] = "Обход продолжается: канал свободен";
constexpr char kFileWritten[] = "Обход: итоги в файле %s";
constexpr char kFileFailed[] = "Обход: файл итогов не записан";
constexpr int kOutcomeCount = 10;
constexpr const char* kOutcome[kOutcomeCount] = {
    "",           "выполнен", "занято",     "нет ответа",          "нет гудка", "линия недоступна",
    "нет сеанса", "обрыв",    "остановлен", "на связи у оператора"};
}  // namespace round_journal
