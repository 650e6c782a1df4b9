// The settings of the program's own dialler: the modems' ports and the
// profile command that replaces the dialect's.
#pragma once
#include <cstddef>

#include "connection/settings_store.h"

class HayesDialler;

constexpr char kModemInitValue[] = "ModemInit";

// A "ModemInit" text as the profile command: one command line of printable
// characters, "AT" put in front when it lacks one, that changes settings
// only. A command that dials, answers, hangs up, goes online or resets (D,
// A, H, O, Z; the &D setting is none of them), or the escape "+++", would
// start or end a call in the middle of the set-up: such a text is refused,
// as an empty or overlong one is. True with the command in `profile`.
bool ModemInitIsUsable(const char* text, char* profile, std::size_t capacity);

// Start-up: the modems named by "Modem0".."Modem8" in the settings, in that
// order (a missing or empty value is skipped), and "ModemInit".
void LoadHayesModems(SettingsStore& settings, HayesDialler& dialler);
