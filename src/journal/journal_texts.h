// The texts of the journal's events as the operator reads them: a command
// names each value by its field's label on the window, with the value it
// replaces where the controller reported one; a session's end says why; a
// modem link names its modem, its number and its rate. The control numbers
// stay out of them; a failure stays a code, whose meaning is the controller's.
#pragma once
#include <cstddef>
#include <cstdint>

#include "link/request_kind.h"
#include "panels/entry_fields.h"

// Why the link is about to be released (the next release says it).
enum class LinkCloseReason : std::uint8_t { Operator, ProgramEnd, LineDropped };

// Why a session ended.
enum class SessionEndReason : std::uint8_t {
  Operator,      // the operator closed the link
  RemoteButton,  // "Внешнее управление" ended it, the link stays open
  NewAddress,    // a session was opened at the address chosen since
  LinkLost,      // no answer, or the modem line dropped
  ProgramEnd,
};

// What the modem connection knows of its call when the data channel opens.
struct ModemCall {
  const char* modem = "";   // the device list's entry
  const char* number = "";  // as dialled
  std::uint32_t rate = 0;   // bit/s of the connect; 0 when it named none
};

// The text of a command as it is queued: "Уставки: PA P2В: 06.00 -> 06.20;
// PA P2Н: 00.75", "Режим: QA (код 4)", "Клапан 3: открыть", ... Empty for a
// kind that is no command. Always zero-terminated, cut to `capacity`.
void FormatCommandText(RequestKind kind, std::uint8_t firstArgument, std::uint8_t secondArgument,
                       const CommandSources& sources, char* text, std::size_t capacity);

// "Сеанс окончен: по команде оператора", ...; `address` is the new one.
void FormatSessionEnd(SessionEndReason reason, const char* address, char* text,
                      std::size_t capacity);
SessionEndReason SessionEndOfClose(LinkCloseReason reason, bool noAnswer);
// "по команде оператора", "запрос без ответа", ...
const char* LinkCloseText(LinkCloseReason reason, bool noAnswer);

void FormatLinkOpened(const char* port, char* text, std::size_t capacity);
void FormatModemLinkOpened(const ModemCall& call, char* text, std::size_t capacity);
// A read-back the field shows but does not store, named by the field.
void FormatReadBackRefused(int field, const char* shown, bool number, char* text,
                           std::size_t capacity);
// The controller's mode code as the message line names it.
const char* ReportedModeName(std::uint8_t code);
