// What the journal window shows: every event, or one group of kinds.
#pragma once
#include <cstdint>

#include "journal/journal_file.h"

enum class JournalFilter : std::uint8_t {
  All,
  FailuresAndMains,   // the regulator's state: failures, mains, its mode, alarms
  CommandsAndEchoes,  // the operator's commands, their echoes, odd read-backs
  LinkAndSession,     // the link, the session, the program's start and end
};
constexpr int kJournalFilterCount = 4;

// True when an event of `kind` is shown under `filter`.
bool FilterShows(JournalFilter filter, JournalKind kind);
