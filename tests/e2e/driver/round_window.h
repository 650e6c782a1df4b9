// The program's round window, found from outside: its state line, its
// buttons' enabled states and its frame, and a click on one of its buttons.
#pragma once
#include <string>

#include "orb_window.h"

// {"ok":true,"open":...,"frame":{...},"status":"...","start":bool,"stop":bool,"stay":bool}
std::string RoundWindowState(const OrbWindow& orb);
// Clicks the button of identifier `id` (round_window_ids.h) and gives the state.
std::string ClickRoundButton(const OrbWindow& orb, int id);
